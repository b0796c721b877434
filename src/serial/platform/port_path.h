#pragma once
// How a port text from the port list becomes the path that is opened.

#include <string>

/// The device path for a port text: the text is cut before its first "(" (a
/// display text "ttyUSB0(Silabser0)" becomes "ttyUSB0"); a bare name gets "/dev/"
/// in front, an absolute path ("/dev/pts/3") is kept as it is.
std::string MakePortDevicePath(const std::string& portName);
