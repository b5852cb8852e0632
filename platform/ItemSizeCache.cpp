#include "platform/ItemSizeCache.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <memory>
#include <vector>

namespace tallix {

namespace {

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
        cell(o.rect.size()),
        decoration(o.decorationSize),
        decorationPosition(o.decorationPosition),
        decorationAlignment(int(o.decorationAlignment)),
        displayAlignment(int(o.displayAlignment)),
        elideMode(o.textElideMode),
        features(int(o.features)),
        state(int(o.state)),
        direction(o.direction),
        checkState(o.checkState) {}

  // Compared in place: measuring many items makes no copy of the option.
  bool matches(const QStyle* s, const QStyleOptionViewItem& o) const {
    return style == s && cell == o.rect.size() && decoration == o.decorationSize &&
           decorationPosition == o.decorationPosition && decorationAlignment == int(o.decorationAlignment) &&
           displayAlignment == int(o.displayAlignment) && elideMode == o.textElideMode &&
           features == int(o.features) && state == int(o.state) && direction == o.direction &&
           checkState == o.checkState && font == o.font;
  }
};

struct Sizes {
  Way way;
  QHash<QString, QSize> byText;
};

// The ways met, the last used first; few (one per format and font in use).
std::vector<std::unique_ptr<Sizes>> g_ways;
qsizetype g_entries = 0;
constexpr size_t kMaxWays = 8;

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

}  // namespace

QSize ItemSizeCache::Measure(const QStyle* style, const QStyleOptionViewItem& option, const QWidget* widget) {
  if (!style) return QSize();
  Sizes& sizes = sizesOf(style, option);
  if (const auto kept = sizes.byText.constFind(option.text); kept != sizes.byText.cend()) return *kept;
  const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
  if (g_entries >= kMaxEntries) {
    g_entries -= sizes.byText.size();
    sizes.byText.clear();
  }
  sizes.byText.insert(option.text, size);
  ++g_entries;
  return size;
}

bool ItemSizeCache::SameWay(const QStyle* style, const QStyleOptionViewItem& a, const QStyleOptionViewItem& b) {
  return Way(style, a).matches(style, b);
}

void ItemSizeCache::Clear() {
  g_ways.clear();
  g_entries = 0;
}

}  // namespace tallix
