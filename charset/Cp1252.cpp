#include "charset/Cp1252.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tallix {
namespace {

// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QChar cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return QChar(kHigh[byte - 0x80]);
  return QChar(char16_t(byte));
}

int unicodeToCp1252(char16_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return ch;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == ch) return 0x80 + i;
  return -1;
}

QString fromCp1252(std::string_view bytes) {
  QString out;
  out.reserve(qsizetype(bytes.size()));
  for (char c : bytes) out.append(cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Below U+0300 nothing composes or decomposes: the common case is read as
// it stands, without a copy.
bool composedAsItStands(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x300; });
}

}  // namespace

QString composedText(const QString& text) {
  return composedAsItStands(text) ? text : text.normalized(QString::NormalizationForm_C);
}

QStringView composedText(QStringView text, QString& storage) {
  if (composedAsItStands(text)) return text;
  storage = text.toString().normalized(QString::NormalizationForm_C);
  return storage;
}

std::string toCp1252(const QString& typed, char replacement) {
  const QString text = composedText(typed);
  std::string out;
  out.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside the BMP: one replacement
      out.push_back(replacement);
      continue;
    }
    const int b = unicodeToCp1252(ch.unicode());
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}

QStringList charactersOutsideCp1252(const QString& typed) {
  const QString text = composedText(typed);
  const auto lost = [](QChar ch) { return unicodeToCp1252(ch.unicode()) < 0; };
  QStringList out;
  if (std::none_of(text.cbegin(), text.cend(), lost)) return out;
  // Each as it shows: a letter with the accents that have no byte with it,
  // a pair of surrogates as its one character.
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = characters.toNextBoundary();
    if (end <= start) end = text.size();
    const QStringView character = QStringView(text).sliced(start, end - start);
    if (std::any_of(character.begin(), character.end(), lost) && !out.contains(character))
      out << character.toString();
    start = end;
  }
  return out;
}

}  // namespace tallix
