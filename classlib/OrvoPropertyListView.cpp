// The property list's layout, scrolling, keys, mouse, focus, drawing and
// printing.
#include "classlib/OrvoPropertyList.h"

#include "platform/SysColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace {

// Style bits that ask for a vertical bar that is always there.
constexpr DWORD kAlwaysShownBar = WS_VSCROLL | 0x2000;

}  // namespace

// Layout.

int COrvoPropertyListCtrl::RowsPerPage() const { return std::max(height() / std::max(rowHeight, 1), 1); }

// A row's rectangle in client coordinates: its top is visibleIndex times rowHeight and it spans
// the whole client width, so with rowHeight 20, index 3 covers y 60 to 79.
QRect COrvoPropertyListCtrl::RowRect(int visibleIndex) const {
  QRect client;
  GetClientRect(&client);
  return QRect(0, visibleIndex * rowHeight, client.width(), rowHeight);
}

// A nonzero labelWidth is used as it stands; otherwise a third of the row width, so a 300-pixel
// row with no scroll range and a 16-pixel bar extent gives (300 - 16) / 3 = 94.
int COrvoPropertyListCtrl::LabelColumnWidth() const {
  if (labelWidth) return labelWidth;
  int width = RowRect(0).width();
  if (GetScrollLimit(SB_VERT) == 0) width -= GetScrollBarExtent(SB_VERT);  // the same column with or without a bar
  return std::max(width / 3, 0);
}

// Clamped to the row so that a fixed labelWidth wider than the list never reaches past it.
QRect COrvoPropertyListCtrl::LabelRect(int visibleIndex) const {
  QRect r = RowRect(visibleIndex);
  r.setWidth(std::min(LabelColumnWidth(), r.width()));
  return r;
}

// Starts where the label column ends; when that column is as wide as the row or wider, the left
// edge stops at right() + 1 and the rectangle is empty.
QRect COrvoPropertyListCtrl::ValueRect(int visibleIndex) const {
  QRect r = RowRect(visibleIndex);
  r.setLeft(std::min(LabelColumnWidth(), r.right() + 1));
  return r;
}

// True for a row that exists, is at or after the first visible row, and whose top lies inside the
// widget, so a partly shown last row counts as visible.
bool COrvoPropertyListCtrl::rowVisible(int row) const {
  return row >= firstVisibleRow && row < GetItemCount() && (row - firstVisibleRow) * rowHeight < height();
}

// Scrolling.

int COrvoPropertyListCtrl::lastFirstRow() const { return GetScrollLimit(SB_VERT); }

// A row cut off at the bottom needs one more row before scrolling is offered. With height 100 and
// rowHeight 30 there are 3 whole rows and a partial one, so 4 items give a range and 3 do not.
void COrvoPropertyListCtrl::updateScrolling() {
  const int count = GetItemCount();
  const int perPage = RowsPerPage();
  const bool partial = height() % std::max(rowHeight, 1) != 0;
  const bool range = count > 0 && count >= perPage + (partial ? 1 : 0);
  const bool shown = range || (GetStyle() & kAlwaysShownBar);
  // The range 0..count with a page of `perPage` rows.
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = range ? count : 0;
  info.nPage = UINT(perPage);
  SetScrollInfo(SB_VERT, &info);
  // Without a range every row fits, so the view goes back to the top; the clamp then pulls the
  // first row back when the range has shrunk.
  if (!range) firstVisibleRow = 0;
  firstVisibleRow = std::clamp(firstVisibleRow, 0, lastFirstRow());
  SetScrollPos(SB_VERT, firstVisibleRow);
  EnableScrollBar(SB_VERT, range ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  ShowScrollBar(SB_VERT, shown);
  // Moves the current editor to its row's new place (or out of sight) without showing or focusing
  // it.
  showEditor(currentRow, false, false);
}

// Returns early only when both the member and the bar's position already match, so a bar that is
// out of step is still set.
void COrvoPropertyListCtrl::setFirstVisibleRow(int row) {
  row = std::clamp(row, 0, lastFirstRow());
  if (row == firstVisibleRow && GetScrollPos(SB_VERT) == row) return;
  firstVisibleRow = row;
  SetScrollPos(SB_VERT, row);
  showEditor(currentRow, false, false);
  update();
}

// Scrolls as little as possible: with the first row 5 and 4 rows a page, row 10 makes row 7 the
// first.
void COrvoPropertyListCtrl::scrollIntoView(int row) {
  if (row < firstVisibleRow)
    setFirstVisibleRow(row);
  else if (row >= firstVisibleRow + RowsPerPage())
    setFirstVisibleRow(row - RowsPerPage() + 1);
}

// Page codes step a whole page, all others one row; the two up codes give a negative count.
int COrvoPropertyListCtrl::stepRows(UINT code) const {
  const int step = code == SB_PAGEUP || code == SB_PAGEDOWN ? RowsPerPage() : 1;
  return code == SB_PAGEUP || code == SB_LINEUP ? -step : step;
}

// Moves the selection and the view by the same number of rows, so the current row keeps its place
// on screen where the range allows. With 10 items, the current row 8 and 4 rows a page, page down
// selects row 9.
void COrvoPropertyListCtrl::scrollStep(UINT code) {
  const int count = GetItemCount();
  if (count == 0) return;
  const int delta = stepRows(code);
  const int target = std::clamp(currentRow + delta, 0, count - 1);
  if (target == currentRow) return;  // already at the first or last row
  setFirstVisibleRow(firstVisibleRow + delta);
  SelectItem(target);
}

// Moves only the view, never the selection; codes not listed here change nothing.
void COrvoPropertyListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  int target = firstVisibleRow;
  switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN: target += stepRows(code); break;
    case SB_THUMBTRACK:
    // The thumb position is capped at INT_MAX before the cast, so an out-of-range unsigned value
    // cannot turn negative.
    case SB_THUMBPOSITION: target = int(std::min<UINT>(pos, INT_MAX)); break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = lastFirstRow(); break;
    default: return;
  }
  target = std::clamp(target, 0, lastFirstRow());
  if (target == firstVisibleRow) return;
  setFirstVisibleRow(target);
  OnSelChange();
}

// Returns FALSE when there is nothing to scroll, leaving the wheel unhandled; the step count is
// negated so that a positive delta moves the view up.
BOOL COrvoPropertyListCtrl::OnMouseWheel(UINT, short delta, QPoint) {
  if (lastFirstRow() == 0) return FALSE;
  const int rows = -TakeWheelSteps(delta, QApplication::wheelScrollLines());
  // A movement too small for a whole row is still reported as handled.
  if (rows == 0) return TRUE;
  setFirstVisibleRow(firstVisibleRow + rows);
  OnSelChange();
  return TRUE;
}

// Rows per page and the partial row depend on the height, so the range is recomputed after every
// resize.
void COrvoPropertyListCtrl::resizeEvent(QResizeEvent* event) {
  CWnd::resizeEvent(event);
  updateScrolling();
}

// The style may add or drop the bits that keep the bar shown, which updateScrolling reads.
void COrvoPropertyListCtrl::OnStyleChanged(DWORD oldStyle, DWORD newStyle) {
  CWnd::OnStyleChanged(oldStyle, newStyle);
  updateScrolling();
}

// Selecting and editing.

bool COrvoPropertyListCtrl::isInside(const QWidget* widget) const {
  // Across window boundaries, so that a drop-down's popup counts.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

bool COrvoPropertyListCtrl::hasFocusInside() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && isInside(focus);
}

// The focus is read before anything changes, so an editor takes the focus only when the list or
// one of its editors already had it. For a new row its editor is shown and focused first and the
// old row's editing ends afterwards, so endEditing finds the old editor without the focus and does
// not pull it back to the list.
BOOL COrvoPropertyListCtrl::SelectItem(int row) {
  if (!itemAt(row)) return FALSE;
  const int old = currentRow;
  const bool focus = hasFocusInside();
  currentRow = row;
  redrawRow(old);
  redrawRow(row);
  scrollIntoView(row);
  if (row == old) {
    if (rowVisible(row)) showEditor(row, focus, focus);
  } else {
    showEditor(row, true, focus);
    endEditing(old);
  }
  OnSelChange();
  return TRUE;
}

// Does nothing for a row without an editor or while the list is hidden; show=false only places the
// editor.
void COrvoPropertyListCtrl::showEditor(int row, bool show, bool focus) {
  COrvoPropertyItem* item = itemAt(row);
  if (!item || !item->editor || !isVisible()) return;
  QWidget* editor = item->editor;
  const bool editing = editor->isVisible();
  // An editor being used keeps what the user typed.
  if (!editing && show) {
    if (auto* edit = qobject_cast<COrvoPropertyEdit*>(editor)) {
      edit->setText(item->value);
      edit->selectAll();
    } else if (auto* combo = qobject_cast<COrvoPropertyComboBox*>(editor)) {
      // A value missing from the combo box leaves its current index unchanged.
      if (const int found = combo->findText(item->value, Qt::MatchExactly); found >= 0) combo->setCurrentIndex(found);
    }
  }
  if (rowVisible(row))
    editor->setGeometry(ValueRect(row - firstVisibleRow).adjusted(0, 0, 0, 1));
  else if (editing)
    editor->move(editor->x(), -editor->height() - rowHeight);  // out of sight, still editing
  if (!show) return;
  editor->setEnabled(true);
  editor->show();
  if (focus) editor->setFocus(Qt::OtherFocusReason);
}

// Writes the editor's value back into the item before hiding it. When the editor had the focus,
// the list takes it under focusGuard so that focusInEvent does not reopen the editor. The row is
// redrawn because DrawRow leaves out the value text while the editor is showing.
void COrvoPropertyListCtrl::endEditing(int row) {
  COrvoPropertyItem* item = itemAt(row);
  if (!item || !item->editor || item->editor->isHidden()) return;
  QWidget* editor = item->editor;
  item->value = editorValue(item, &item->data);
  if (editor->hasFocus()) {
    ++focusGuard;
    SetFocus();
    --focusGuard;
  }
  editor->hide();
  editor->setEnabled(false);
  redrawRow(row);
}

LRESULT COrvoPropertyListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam carries the editor that lost the focus; editing ends only when that is the current
  // row's editor, and the message is consumed either way.
  if (message == WM_EDITOR_KILLFOCUS) {
    const COrvoPropertyItem* item = itemAt(currentRow);
    if (item && item->editor && WPARAM(item->editor) == wParam) endEditing(currentRow);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void COrvoPropertyListCtrl::onFocusChanged(QWidget* old, QWidget* now) {
  // A whole window losing the focus (now null) ends nothing; nor does the
  // menu bar taking the keys while a menu is used from the keyboard: they
  // come back when it closes, unless they go on elsewhere.
  if (!now || !old) return;
  // Focus counts as leaving the list when it comes from inside, or from the menu bar after the
  // keys went there from inside.
  const bool fromInside = isInside(old) || (keysAtMenuBar && qobject_cast<QMenuBar*>(old));
  keysAtMenuBar = fromInside && qobject_cast<QMenuBar*>(now);
  // Editing ends only when the focus goes outside the list and not to the menu bar.
  if (fromInside && !keysAtMenuBar && !isInside(now)) endEditing(currentRow);
}

void COrvoPropertyListCtrl::focusInEvent(QFocusEvent* event) {
  CWnd::focusInEvent(event);
  // focusGuard stops this from running during endEditing's SetFocus and, since showEditor focuses
  // the editor, from nesting itself.
  if (focusGuard) return;
  ++focusGuard;
  redrawRow(currentRow);
  if (rowVisible(currentRow)) showEditor(currentRow, true, true);
  --focusGuard;
}

// Called after every selection or view change; it does nothing here.
void COrvoPropertyListCtrl::OnSelChange() {}

// Keys and mouse.

BOOL COrvoPropertyListCtrl::PreTranslateMessage(MSG* msg) {
  // Tab moves between rows, from the list and from its editors, before the
  // dialog would move the focus on.
  if (msg->message == WM_KEYDOWN && msg->keyEvent && isInside(msg->hwnd) &&
      (msg->keyEvent->key() == Qt::Key_Tab || msg->keyEvent->key() == Qt::Key_Backtab)) {
    // Shift+Tab may arrive either as Backtab or as Tab with the Shift modifier.
    const bool back = msg->keyEvent->key() == Qt::Key_Backtab || (msg->keyEvent->modifiers() & Qt::ShiftModifier);
    const int target = currentRow + (back ? -1 : 1);
    // At the first or last row nothing moves, but the key is still consumed, so the focus stays in
    // the list.
    if (target >= 0 && target < GetItemCount()) SelectItem(target);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void COrvoPropertyListCtrl::keyPressEvent(QKeyEvent* event) {
  // The list's own keys, and those its editors leave unused.
  const int count = GetItemCount();
  // Keys go to the base class when neither the list nor an editor has the focus, or when there are
  // no rows.
  if (!hasFocusInside() || count == 0) {
    CWnd::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
      if (currentRow > 0) SelectItem(currentRow - 1);
      break;
    case Qt::Key_Down:
      if (currentRow + 1 < count) SelectItem(currentRow + 1);
      break;
    case Qt::Key_PageUp:
      scrollStep(SB_PAGEUP);
      break;
    case Qt::Key_PageDown:
      scrollStep(SB_PAGEDOWN);
      break;
    case Qt::Key_Home:
      SelectItem(0);
      break;
    case Qt::Key_End:
      SelectItem(count - 1);
      break;
    default:
      CWnd::keyPressEvent(event);
      return;
  }
  event->accept();
}

void COrvoPropertyListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CWnd::mousePressEvent(event);
    return;
  }
  const int y = event->position().toPoint().y();
  // With rowHeight 20, the first visible row 5 and a click at y 45, the row is 5 + 2 = 7.
  const int row = firstVisibleRow + y / std::max(rowHeight, 1);
  // Clicks below the last row or right of the rows' width select nothing.
  if (y < 0 || !itemAt(row) || event->position().x() >= RowRect(0).width()) return;
  // The list takes the focus first so that SelectItem finds focus inside and hands it on to the
  // new row's editor.
  if (!hasFocus()) SetFocus();
  SelectItem(row);
}

// Drawing.

void COrvoPropertyListCtrl::changeEvent(QEvent* event) {
  CWnd::changeEvent(event);
  // The brushes come from system colours, so they are rebuilt when the palette changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    recreateColors();
    update();
  }
}

void COrvoPropertyListCtrl::redrawRow(int row) {
  if (rowVisible(row)) update(RowRect(row - firstVisibleRow));
}

// Draws each row whose top lies inside the widget, then fills whatever is left below the last row
// with the window brush.
void COrvoPropertyListCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(GetViewport());
  CDC dc(&painter);
  CFont* oldFont = dc.SelectObject(&listFont);
  const QRect client(0, 0, RowRect(0).width(), height());
  int bottom = 0;
  for (int row = firstVisibleRow; row < GetItemCount(); ++row) {
    const int index = row - firstVisibleRow;
    if (index * rowHeight >= height()) break;
    DrawRow(&dc, row, index);
    DrawGridLines(&dc, row, index);
    bottom = (index + 1) * rowHeight;
  }
  if (bottom < client.height()) dc.FillRect(QRect(0, bottom, client.width(), client.height() - bottom), &windowBrush);
  dc.SelectObject(oldFont);
}

void COrvoPropertyListCtrl::DrawRow(CDC* dc, int row, int visibleIndex) {
  const COrvoPropertyItem* item = itemAt(row);
  if (!item) return;
  const bool current = row == currentRow;
  const bool focused = current && hasFocusInside();
  const QRect label = LabelRect(visibleIndex);
  const QRect value = ValueRect(visibleIndex);
  // Label background: highlight when the row is current and the focus is inside, the face colour
  // when it is current only, otherwise the window colour.
  dc->FillRect(label, focused ? &highlightBrush : current ? &faceBrush : &windowBrush);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  QRect text = label.adjusted(4, 3, -3, -2);
  dc->DrawText(item->label, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->FillRect(value, &windowBrush);
  // The current row's value text is left out while its editor is showing.
  if (!(current && item->editor && item->editor->isVisible())) {
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    text = value.adjusted(4, 3, -5, -4);
    dc->DrawText(item->value, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// One line along the row's bottom edge and one at the label column's right edge; each end point
// gets +1 because LineTo stops short of it.
void COrvoPropertyListCtrl::DrawGridLines(CDC* dc, int, int visibleIndex) {
  const QRect row = RowRect(visibleIndex);
  const int divider = LabelRect(visibleIndex).right();
  CPen* old = dc->SelectObject(&linePen);
  dc->MoveTo(row.left(), row.bottom());
  dc->LineTo(row.right() + 1, row.bottom());
  dc->MoveTo(divider, row.top());
  dc->LineTo(divider, row.bottom() + 1);
  dc->SelectObject(old);
}

// Printing.

void COrvoPropertyListCtrl::BeginPrinting(CDC* dc, CPrintInfo*) {
  if (!dc) return;
  printFont.CreatePointFont(100, QStringLiteral("Arial"));
  // Line widths are device pixels per point, at least 1: a 600-dpi printer gives 8.
  printHorzWidth = std::max(dc->GetDeviceCaps(LOGPIXELSX) / 72, 1);
  printVertWidth = std::max(dc->GetDeviceCaps(LOGPIXELSY) / 72, 1);
  printHorzPen.CreatePen(PS_SOLID, printHorzWidth, RGB(0, 0, 0));
  printVertPen.CreatePen(PS_SOLID, printVertWidth, RGB(0, 0, 0));
  CFont* old = dc->SelectObject(&printFont);
  // The row height comes from the font itself, so that a list without rows
  // (or with an empty first value) still has one.
  const int h = dc->GetTextExtent(QStringLiteral(" ")).height();
  int labels = 0, values = 0;
  for (int row = 0; row < GetItemCount(); ++row) {
    COrvoPropertyItem item;
    GetItem(row, &item);
    const QSize label = dc->GetTextExtent(item.label);
    const QSize value = dc->GetTextExtent(item.value);
    // Each column is as wide as its widest text plus that text's height, and a space's height is
    // added after the loop as padding.
    labels = std::max(labels, label.width() + label.height());
    values = std::max(values, value.width() + value.height());
  }
  dc->SelectObject(old);
  printLabelWidth = labels + h;
  printValueWidth = values + h;
  // Rows are two space heights tall, so even an empty list has a nonzero row height.
  printRowHeight = std::max(2 * h, 1);
  printRowsPerPage = 1;
  printFirstRow = 0;
}

void COrvoPropertyListCtrl::PrintPage(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  // A zero row height means printing was never begun or EndPrinting ran, so the font, pens and
  // sizes are built first.
  if (printRowHeight <= 0) BeginPrinting(dc, info);
  // At least one row a page, however low the drawing rectangle.
  printRowsPerPage = std::max(info->m_rectDraw.height() / printRowHeight, 1);
  const int count = GetItemCount();
  // The page count is set on the first page, rounding up: 25 rows at 10 a page give 3 pages, and
  // an empty list still gives 1.
  if (info->m_nCurPage == 1) info->SetMaxPage(UINT(std::max((count + printRowsPerPage - 1) / printRowsPerPage, 1)));
  // The product is taken in 64 bits and capped at the row count, so a large page number cannot
  // overflow.
  printFirstRow = int(std::min<long long>((long long)(info->m_nCurPage - 1) * printRowsPerPage, count));
  const int end = std::min(printFirstRow + printRowsPerPage, count);
  CFont* oldFont = dc->SelectObject(&printFont);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  const int left = info->m_rectDraw.left();
  const int inset = printRowHeight / 2;
  for (int row = printFirstRow; row < end; ++row) {
    COrvoPropertyItem item;
    GetItem(row, &item);
    const int top = info->m_rectDraw.top() + (row - printFirstRow) * printRowHeight;
    const int bottom = top + printRowHeight;
    // The left edges of the label and value cells and the right edge of the value cell.
    const int cells[3] = {left, left + printLabelWidth, left + printLabelWidth + printValueWidth};
    CPen* oldPen = dc->SelectObject(&printHorzPen);
    for (int y : {top, bottom}) {
      dc->MoveTo(cells[0], y);
      dc->LineTo(cells[2], y);
    }
    dc->SelectObject(&printVertPen);
    for (int x : cells) {
      dc->MoveTo(x, top);
      dc->LineTo(x, bottom);
    }
    dc->SelectObject(oldPen);
    // Text sits inside the lines, indented by half a row height.
    QRect label(QPoint(cells[0] + inset + printVertWidth, top + printHorzWidth),
                QPoint(cells[1] - printVertWidth - 1, bottom - printHorzWidth - 1));
    dc->DrawText(item.label, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    QRect value(QPoint(cells[1] + inset + printVertWidth, top + printHorzWidth),
                QPoint(cells[2] - printVertWidth - 1, bottom - printHorzWidth - 1));
    dc->DrawText(item.value, &value, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  // Printing stops after the page that holds the last row.
  if (end >= count) info->m_bContinuePrinting = FALSE;
}

// Resetting printRowHeight to zero makes the next PrintPage begin printing again.
void COrvoPropertyListCtrl::EndPrinting() {
  printFont = CFont();
  printHorzPen = CPen();
  printVertPen = CPen();
  printRowHeight = 0;
}
