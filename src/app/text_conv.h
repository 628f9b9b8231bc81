#pragma once

// The record's texts are UTF-8 (on Linux paths are the native bytes, which
// are UTF-8 there as well); Qt works in QString. Every conversion between the
// two goes through these functions.

#include <QByteArray>
#include <QString>
#include <string>

namespace wurlo::app {

[[nodiscard]] QString toQt(const std::string& text);
[[nodiscard]] std::string fromQt(const QString& text);

// File-system text for showing only. On Linux a name is any bytes; names
// copied from old Windows shares are Windows-1252 ("Geh\xE4use.prt.1"). Valid
// UTF-8 is shown as such and every byte that does not form a UTF-8 sequence
// as its Windows-1252 character, so such a name reads "Gehäuse.prt.1"
// instead of replacement boxes. The result is not a way back to the bytes:
// whatever goes back to the record keeps the bytes themselves (toBytes).
[[nodiscard]] QString toQtDisplay(const std::string& text);

// The record's text as bytes for a widget's item data, and back, unchanged.
[[nodiscard]] QByteArray toBytes(const std::string& text);
[[nodiscard]] std::string fromBytes(const QByteArray& bytes);

// A path of the record made absolute against the current folder. On Linux
// this is done on the bytes, so a name that is not UTF-8 (in the path or in
// the current folder) stays as it is; the path is not tidied up. On Windows
// every name is valid text and Qt's own rule applies.
[[nodiscard]] std::string absolutePath(const std::string& path);

}  // namespace wurlo::app
