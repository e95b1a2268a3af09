// The QR code of a draw's commitment or verification address, as a picture for the screen: the
// audience photographs it, so it is drawn with whole pixels per module and no smoothing.
#pragma once

#include <QByteArray>
#include <QImage>

namespace pd {

inline constexpr int kQrQuietModules = 4;

// The code of these bytes (byte mode, error correction M, the smallest version that holds
// them): black modules on white, modulePixels square pixels each, inside a white quiet zone of
// kQrQuietModules modules on every side. A null image for empty data, data too long for any
// version, or modulePixels below 1.
QImage qrImage(const QByteArray& data, int modulePixels);

} // namespace pd
