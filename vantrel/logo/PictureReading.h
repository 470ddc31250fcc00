#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <string>

// Reading any picture that a desktop shows, as Qt's image viewer would show it, into as few
// pixels as the logo needs.
namespace vantrel::logo {

// By how much the decoder may shrink a picture of the size its file claims (1: not at all).
using SpareReduction = std::function<double(QSize claimed)>;

// The picture at a DOS or host path, upright, in one of Qt's 32- or 64-bit formats or any other
// that QImage converts. A missing, unreadable, damaged or oversized file is a numbered
// platform::Failure naming the path.
QImage readPicture(const std::string& typedPath, const SpareReduction& spare);

}  // namespace vantrel::logo
