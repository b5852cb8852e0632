#include "platform/ItemSizeCache.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tallix {

namespace {

// What of a view's state the style's measure of a label does not read.
constexpr int kStateNotMeasured = int(QStyle::State_Active | QStyle::State_HasFocus | QStyle::State_MouseOver |
                                      QStyle::State_KeyboardFocusChange);

int measuredState(const QStyleOptionViewItem& o) { return int(o.state) & ~kStateNotMeasured; }

// The cell's size bounds a label only where it wraps.
QSize measuredCell(const QStyleOptionViewItem& o) {
  return (o.features & QStyleOptionViewItem::WrapText) ? o.rect.size() : QSize();
}

// Everything of an option besides its text that the style's measure reads.
struct Way {
  const QStyle* style = nullptr;
  QFont font;
  QSize cell;
  QSize decoration;
  int decorationPosition = 0;
  int decorationAlignment = 0;
  int displayAlignment = 0;
  int elideMode = 0;
  int features = 0;
  int state = 0;
  int direction = 0;
  int checkState = 0;

  Way(const QStyle* s, const QStyleOptionViewItem& o)
      : style(s),
        font(o.font),
        cell(measuredCell(o)),
        decoration(o.decorationSize),
        decorationPosition(o.decorationPosition),
        decorationAlignment(int(o.decorationAlignment)),
        displayAlignment(int(o.displayAlignment)),
        elideMode(o.textElideMode),
        features(int(o.features)),
        state(measuredState(o)),
        direction(o.direction),
        checkState(o.checkState) {}

  // Compared in place: measuring many items makes no copy of the option.
  bool matches(const QStyle* s, const QStyleOptionViewItem& o) const {
    return style == s && features == int(o.features) && cell == measuredCell(o) && decoration == o.decorationSize &&
           decorationPosition == o.decorationPosition && decorationAlignment == int(o.decorationAlignment) &&
           displayAlignment == int(o.displayAlignment) && elideMode == o.textElideMode &&
           state == measuredState(o) && direction == o.direction && checkState == o.checkState && font == o.font;
  }
};

// A label's text as two 64-bit hashes salted apart: two labels of one key
// would share a size, which among a million labels has odds of about one
// in 10^25. A key holds no text and is compared without reading one.
struct TextKey {
  quint64 first = 0;
  quint64 second = 0;
  bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t salt) { return size_t(key.first) ^ salt; }

constexpr size_t kFirstSalt = 0x2545F4914F6CDD1Dull;
constexpr size_t kSecondSalt = 0x9E3779B97F4A7C15ull;

TextKey keyOf(const QString& text) { return {quint64(qHash(text, kFirstSalt)), quint64(qHash(text, kSecondSalt))}; }

// A label's size and when it was last asked for (g_clock).
struct Kept {
  QSize size;
  quint64 used = 0;
};

struct Sizes {
  Way way;
  QHash<TextKey, Kept> byText;
};

// The ways met, the last used first; few (one per format and font in use).
std::vector<std::unique_ptr<Sizes>> g_ways;
qsizetype g_entries = 0;
qsizetype g_largestList = 0;
quint64 g_clock = 0;
constexpr size_t kMaxWays = 8;

qsizetype bound() { return std::max(ItemSizeCache::kMinEntries, ItemSizeCache::kListsHeld * g_largestList); }

Sizes& sizesOf(const QStyle* style, const QStyleOptionViewItem& option) {
  for (size_t k = 0; k < g_ways.size(); ++k)
    if (g_ways[k]->way.matches(style, option)) {
      if (k > 0) std::swap(g_ways[0], g_ways[k]);
      return *g_ways[0];
    }
  if (g_ways.size() >= kMaxWays) {
    g_entries -= g_ways.back()->byText.size();
    g_ways.pop_back();
  }
  g_ways.insert(g_ways.begin(), std::make_unique<Sizes>(Sizes{Way(style, option), {}}));
  return *g_ways[0];
}

// The least recently used half of the labels goes, in every way. The
// labels a list used in its layout so far are newer than any it did not:
// while the bound is twice the largest list or more, none of them goes.
void dropOldest() {
  std::vector<quint64> used;
  used.reserve(size_t(g_entries));
  for (const auto& sizes : g_ways)
    for (const Kept& kept : std::as_const(sizes->byText)) used.push_back(kept.used);
  if (used.empty()) return;
  const auto middle = used.begin() + long(used.size() / 2);
  std::nth_element(used.begin(), middle, used.end());
  const quint64 oldestKept = *middle;
  g_entries = 0;
  for (const auto& sizes : g_ways) {
    sizes->byText.removeIf([oldestKept](const auto& entry) { return entry.value().used < oldestKept; });
    sizes->byText.squeeze();
    g_entries += sizes->byText.size();
  }
}

}  // namespace

QSize ItemSizeCache::Measure(const QStyle* style, const QStyleOptionViewItem& option, const QWidget* widget) {
  if (!style) return QSize();
  Sizes& sizes = sizesOf(style, option);
  const TextKey key = keyOf(option.text);
  if (const auto kept = sizes.byText.find(key); kept != sizes.byText.end()) {
    kept->used = ++g_clock;
    return kept->size;
  }
  const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
  if (g_entries >= bound()) dropOldest();
  sizes.byText.insert(key, Kept{size, ++g_clock});
  ++g_entries;
  return size;
}

void ItemSizeCache::Hold(qsizetype labels) { g_largestList = std::max(g_largestList, labels); }

bool ItemSizeCache::SameWay(const QStyle* style, const QStyleOptionViewItem& a, const QStyleOptionViewItem& b) {
  return Way(style, a).matches(style, b);
}

qsizetype ItemSizeCache::Entries() { return g_entries; }

qsizetype ItemSizeCache::Bound() { return bound(); }

void ItemSizeCache::Clear() {
  g_ways.clear();
  g_entries = 0;
  g_largestList = 0;
}

}  // namespace tallix
