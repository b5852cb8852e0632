// Windows-1252 text conversion.
//
// Stored and linked texts are 8-bit strings; they are turned into Unicode only
// where the user interface shows them, and back where the user typed them.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <string_view>

namespace tallix {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same value, so that any byte string survives a round trip.
QString fromCp1252(std::string_view bytes);
QChar cp1252ToUnicode(unsigned char byte);

// Text that comes from elsewhere (typed through an input method, pasted,
// dropped) as the characters it shows: Unicode's canonical composition
// (NFC), so that a letter written as its base and a combining accent ("e"
// U+0301) is the one letter ('é'). Every reading of such text as bytes or
// calculator codes composes it here first.
QString composedText(const QString& text);
// The same for a view: `text` itself where nothing composes, else the
// composed text, held in `storage`.
QStringView composedText(QStringView text, QString& storage);

// The text is composed first (composedText), so a letter written as its
// base and a combining accent is the page's one byte for it (0xE9).
// Characters outside Windows-1252 become `replacement`.
std::string toCp1252(const QString& text, char replacement = '?');
// The Windows-1252 byte of `ch`, or -1 when it has none.
int unicodeToCp1252(char16_t ch);
// The characters of the composed `text` that Windows-1252 has no byte for,
// each as it shows (a character beyond the 16-bit range, two UTF-16 units,
// is one; a letter with an accent that does not compose with it is the
// letter and its accent, never the lone accent), each once, in the order
// they first come: what toCp1252 would not keep.
QStringList charactersOutsideCp1252(const QString& text);

}  // namespace tallix
