// The sizes the style gives item-view items (CT_ItemViewItem), kept for
// every view of the process: an item's size depends only on its text and
// on the way items are shown (font, cell and icon size, alignments, the
// features, state and direction, the style), so a label met before in the
// same way is not laid out as text again. The list control's icon views
// use it; a view filled with a folder shown before measures nothing.
//
// Memory: a hash entry per label and way (the text shares the item's own
// string while the item lives; about 60 bytes more each), at most
// kMaxEntries in all; past it the way being filled starts afresh. All is
// dropped when a view's style changes.
#pragma once

#include <QSize>

class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace tallix {

class ItemSizeCache {
 public:
  static constexpr int kMaxEntries = 200000;

  // What `style` measures for `option` (an option the delegate filled for
  // its item) in `widget`.
  static QSize Measure(const QStyle* style, const QStyleOptionViewItem& option, const QWidget* widget);
  // Whether `style` measures a label the same in both options, whatever
  // their texts: every field Measure keys on besides the text is equal.
  static bool SameWay(const QStyle* style, const QStyleOptionViewItem& a, const QStyleOptionViewItem& b);
  static void Clear();
};

}  // namespace tallix
