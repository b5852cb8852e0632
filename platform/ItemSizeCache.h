// The sizes the style gives item-view items (CT_ItemViewItem), kept for
// every view of the process: an item's size depends only on its text and
// on the way items are shown (font, icon size, alignments, the features,
// state and direction, the style, and the cell's size for labels that
// wrap), so a label met before in the same way is not laid out as text
// again. The list control's icon views use it; a view filled with a folder
// shown before measures nothing.
//
// What is no part of a way: whether the view has the focus or its window
// is active (the style measures a label the same either way), and the
// view's size for labels that do not wrap (Qt hands a list view's whole
// rect to each item, which only bounds a label that wraps). A window made
// larger or a click that moves the focus therefore keeps the sizes.
//
// Bound: at least kMinEntries labels in all, and kListsHeld times the
// largest list shown (Hold), so that the labels of every list shown stay
// kept in every way it was shown in (large icons, list, and the like):
// past the bound the least recently used half goes, never a label that
// the list being laid out used in that layout. All is dropped when a view's
// style changes.
//
// Memory: a hash entry per label and way, keyed by the text's hashes (no
// copy of the text is kept), about 45 bytes: some 9 MB per way for a
// folder of 200,000 labels.
#pragma once

#include <QSize>
#include <QtGlobal>

class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace tallix {

class ItemSizeCache {
 public:
  static constexpr qsizetype kMinEntries = 200000;
  static constexpr qsizetype kListsHeld = 4;

  // What `style` measures for `option` (an option the delegate filled for
  // its item) in `widget`.
  static QSize Measure(const QStyle* style, const QStyleOptionViewItem& option, const QWidget* widget);
  // A list of `labels` items measures through the cache: the bound grows
  // to hold it (it never shrinks but with Clear).
  static void Hold(qsizetype labels);
  // Whether `style` measures a label the same in both options, whatever
  // their texts: every field Measure keys on besides the text is equal.
  static bool SameWay(const QStyle* style, const QStyleOptionViewItem& a, const QStyleOptionViewItem& b);
  // The labels kept, in all ways, and the bound they are kept within.
  static qsizetype Entries();
  static qsizetype Bound();
  static void Clear();
};

}  // namespace tallix
