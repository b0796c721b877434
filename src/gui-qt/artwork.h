// The program's own pictures, painted in code: the logo, the product picture and the
// window icon. Picture files in the data folder's images/ take precedence (see TQtView).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <string>

/// The picture of an image component by its picture name, at size; a null pixmap for
/// names without artwork.
QPixmap PaintArtwork(const std::string& name, const QSize& size);
/// The window icon (the mark of the logo).
QIcon ApplicationIcon();
