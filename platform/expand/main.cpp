#include "SzddExpand.h"

#include <exception>
#include <iostream>

// expand SOURCE DESTINATION: no options at all, so that any name, "-x" included, is a file name.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: expand SOURCE DESTINATION\n";
        return 2;
    }
    try {
        expand::expandFile(argv[1], argv[2]);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "expand: " << failure.what() << '\n';
        return 1;
    }
}
