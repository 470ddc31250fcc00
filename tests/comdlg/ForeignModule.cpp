// SPDX-License-Identifier: GPL-3.0-or-later
// Some other component's library, with an entry of its own.
extern "C" int other_component_entry() { return 42; }
