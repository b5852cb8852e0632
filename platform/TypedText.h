// Texts the user types that the program keeps as Windows-1252 bytes
// (descriptions, names, the document's properties). A character that code
// page has no byte for is never stored changed: the text is refused, message
// 10517 names those characters, and the control they were typed into gets
// the focus back with its text selected, so that the user can replace them.
// A letter typed as its base and a combining accent is kept as the page's
// letter (see charset/Cp1252.h).
#pragma once

#include <QString>

#include <string>

class CDataExchange;
class QTextDocument;
class QWidget;

namespace tallix {

// The text of a multi-line edit's document as the user typed it: its line
// and paragraph breaks as '\n', every other character as it stands, a
// no-break space too (which QTextDocument::toPlainText makes a plain space).
QString typedPlainText(const QTextDocument& document);

// TRUE when `text`, typed into `control`, holds characters Windows-1252
// cannot keep: the message has been shown and `control` focused; nothing
// is to be stored then.
bool refuseTextNotKept(const QString& text, QWidget* control);

// A dialog's data exchange of a text kept as Windows-1252 bytes with its
// control `id`, a line edit or a multi-line edit (whose lines are kept apart
// with "\r\n" in the bytes). Saving, a text that cannot be kept whole is
// refused as above and the exchange fails, `bytes` left as it was.
void exchangeTypedText(CDataExchange* pDX, int id, std::string* bytes);

}  // namespace tallix
