/*
 * A data page shows a property list inside a sunken frame and gives its subclasses row-level
 * reading, checks and number conversion. Each row's value is held in two forms: the list shows
 * CalcPlainText of it, while m_rowCodes keeps the codes SetRowText gave. GetRowText merges the two
 * with CalcEditedCodes. A failed check goes through RefuseRow and returns FALSE for the caller to
 * pass on. Rows made into calculator-text rows get cut, copy and paste through the calculator edit
 * functions, and every other Edit command goes to the list.
 */
#include "pages/QXPropertyListDataPage.h"

#include "app/MainFrameFunctions.h"
#include "app/MenuPopups.h"
#include "charset/CalcCharset.h"
#include "charset/CalcEditedCodes.h"
#include "datamodel/CalcNumber.h"
#include "pages/QXNumberText.h"
#include "platform/CalcTextEdit.h"
#include "platform/CmdUI.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeClass.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
constexpr UINT kDelete = 22100;
constexpr UINT kIntegerRange = 61714, kEmptyName = 10569, kInvalidNumber = 10505;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}  // namespace

// For example, " -12ab" gives -12 and "abc" gives 0, while "99999999999" stops once past
// 2147483648 and clamps to INT_MAX. Because the bound is INT_MAX + 1, "-2147483648" still reads as
// INT_MIN exactly, and the long long value cannot overflow before the loop stops.
int ParseIntLikeAtoi(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // far enough out of range
  }
  if (negative) value = -value;
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

const CMessageMap& CQXPropertyListDataPage::messageMap() {
  using P = CQXPropertyListDataPage;
  static const CMessageMap map = MessageMapOf<P>(CQXDataPage::messageMap())
                                     .command(ID_EDIT_UNDO, &P::OnEditUndo)
                                     .command(ID_EDIT_CUT, &P::OnEditCut)
                                     .command(ID_EDIT_COPY, &P::OnEditCopy)
                                     .command(ID_EDIT_PASTE, &P::OnEditPaste)
                                     .command(kDelete, &P::OnEditClear)
                                     .command(ID_EDIT_SELECT_ALL, &P::OnEditSelectAll)
                                     .updateUI(ID_EDIT_UNDO, &P::OnUpdateEditUndo)
                                     .updateUI(ID_EDIT_CUT, &P::OnUpdateEditCopy)
                                     .updateUI(ID_EDIT_COPY, &P::OnUpdateEditCopy)
                                     .updateUI(ID_EDIT_PASTE, &P::OnUpdateEditPaste)
                                     .updateUI(kDelete, &P::OnUpdateEditCopy)
                                     .updateUI(ID_EDIT_SELECT_ALL, &P::OnUpdateEditSelectAll);
  return map;
}

CQXPropertyListDataPage::CQXPropertyListDataPage() : CQXPropertyListDataPage(0) {}

CQXPropertyListDataPage::CQXPropertyListDataPage(UINT templateId)
    : CQXDataPage(templateId), m_roundTo10Digits(GetRoundTo10DigitsSetting()) {}

CQXPropertyListDataPage::~CQXPropertyListDataPage() {
  // The list is a member: it leaves its frame before the page's children go.
  m_list.setParent(nullptr);
}

BOOL CQXPropertyListDataPage::OnInitDialog() {
  CQXDataPage::OnInitDialog();
  // The list in a sunken frame, in place of a border of its own.
  m_frame = new QFrame(this);
  m_frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* frameLayout = new QVBoxLayout(m_frame);
  // The layout margins equal the frame's width, so the list fills the inside of the drawn border.
  const int edge = m_frame->frameWidth();
  frameLayout->setContentsMargins(edge, edge, edge, edge);
  m_list.Create(kListStyle, QRect(), m_frame, kListId);
  frameLayout->addWidget(&m_list);
  // The placeholder is hidden and its rectangle kept in m_listRect, which OnSize uses to place the
  // frame.
  HidePlaceholder(kPlaceholderId, &m_listRect);
  m_frame->show();
  // The frame is raised so it sits above the page's other children.
  m_frame->raise();
  // The frame is placed once now, at the page's current size, before any resize arrives.
  OnSize(SIZE_RESTORED, width(), height());
  return FALSE;
}

void CQXPropertyListDataPage::OnSize(UINT type, int cx, int cy) {
  CQXDataPage::OnSize(type, cx, cy);
  const QRect area = PlaceholderArea(kPlaceholderId, &m_listRect, cx, cy);
  // m_frame is null before OnInitDialog and after OnDestroy, so early or late resizes only update
  // the base page.
  if (m_frame) m_frame->setGeometry(area);
}

void CQXPropertyListDataPage::OnDestroy() {
  m_list.DestroyWindow();
  // The QPointer clears itself when the frame is deleted, and a frame that was never created makes
  // this a delete of null.
  delete m_frame.data();
  CQXDataPage::OnDestroy();
}

void CQXPropertyListDataPage::focusInEvent(QFocusEvent* event) {
  CQXDataPage::focusInEvent(event);
  // Focus given to the page moves on to the list while the list is shown.
  if (m_list.isVisible()) m_list.setFocus();
}

BOOL CQXPropertyListDataPage::IsModified() { return m_modified || m_list.IsModified(); }

void CQXPropertyListDataPage::SetModified(BOOL modified) {
  m_modified = modified;
  // The list's flag is set too, so clearing the page's flag also clears the edits the list
  // recorded.
  m_list.SetModified(modified);
}

void CQXPropertyListDataPage::MergeMenus() { EditMenuEntryItem(kPopupEdit, FALSE); }

void CQXPropertyListDataPage::UnmergeMenus() { EditMenuEntryItem(kPopupEdit, TRUE); }

std::string CQXPropertyListDataPage::GetRowText(int row) const {
  COrvoPropertyItem item;
  if (!m_list.GetItem(row, &item)) return {};
  // A row that SetRowText never reached is compared against empty codes.
  const std::string& given = row < int(m_rowCodes.size()) ? m_rowCodes[size_t(row)] : std::string();
  return CalcEditedCodes(given, item.value);
}

void CQXPropertyListDataPage::SetRowText(int row, const std::string& text) {
  // Codes are recorded only when the list took the shown text, so m_rowCodes never holds codes for
  // a row the list refused.
  if (!m_list.SetItemValue(row, CalcPlainText(text))) return;
  // The vector grows on demand, and rows skipped over get empty codes.
  if (row >= int(m_rowCodes.size())) m_rowCodes.resize(size_t(row) + 1);
  m_rowCodes[size_t(row)] = text;
}

BOOL CQXPropertyListDataPage::GetRowChoice(int row, DWORD* data) const {
  COrvoPropertyItem item;
  // A row with no chosen entry, or one the list cannot read, leaves *data untouched.
  if (m_list.GetChoiceIndex(row) < 0 || !m_list.GetItem(row, &item)) return FALSE;
  *data = item.data;
  return TRUE;
}

int CQXPropertyListDataPage::GetRowInt(int row) const { return ParseIntLikeAtoi(GetRowText(row)); }

BOOL CQXPropertyListDataPage::RefuseRow(int row, const QString& text) {
  // The sheet switches only when another page is active, comparing page template ids.
  if (GetSheet() && GetActivePageId() != m_psp.pszTemplate) ActivatePage(m_psp.pszTemplate);
  m_list.SelectItem(row);
  SwitchToPane(1);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  m_list.setFocus();
  return FALSE;
}

BOOL CQXPropertyListDataPage::CheckIntRange(int row, int minimum, int maximum) {
  const int value = GetRowInt(row);
  if (value >= minimum && value <= maximum) return TRUE;
  // For example, with bounds 1 and 99 and a row reading "abc", the row reads as 0 and the message
  // names 1 and 99.
  return RefuseRow(row, CLanguageLibrary::FormatMessage(kIntegerRange, QString::number(minimum),
                                                        QString::number(maximum)));
}

BOOL CQXPropertyListDataPage::CheckNotEmpty(int row) {
  if (!GetRowText(row).empty()) return TRUE;
  return RefuseRow(row, CLanguageLibrary::LoadString(kEmptyName));
}

BOOL CQXPropertyListDataPage::CheckNumber(int row) {
  const std::string text = GetRowText(row);
  // The buffer holds nine bytes, the size of a real number, which is what the non-complex
  // conversion fills.
  BYTE number[9];
  if (!text.empty() && TextToNumber(number, sizeof number, FALSE, text)) return TRUE;
  return RefuseRow(row, CLanguageLibrary::LoadString(kInvalidNumber));
}

BOOL CQXPropertyListDataPage::NumberToText(const BYTE* number, UINT length, BOOL complex, std::string* text) const {
  // A real number takes 9 bytes and a complex one 18. Shorter input is padded with zeros, longer
  // input is cut, and a null number reads as zero.
  const UINT size = complex ? 18 : 9;
  BYTE bytes[18] = {};
  if (number) std::memcpy(bytes, number, std::min(length, size));
  *text = NumberBytesToText(2, bytes, complex != FALSE, m_roundTo10Digits != FALSE);
  // An empty conversion shows as "0", and the call reports success either way.
  if (text->empty()) text->assign(1, '0');
  return TRUE;
}

BOOL CQXPropertyListDataPage::TextToNumber(BYTE* number, UINT length, BOOL complex, const std::string& text) const {
  // The conversion writes into a 48-byte scratch array, and only its first min(length, 48) bytes
  // reach the caller.
  std::array<BYTE, 48> bytes{};
  const bool ok = NumberTextToBytes(2, text, complex != FALSE, m_roundTo10Digits != FALSE, &bytes, nullptr);
  const UINT n = std::min<UINT>(length, UINT(bytes.size()));
  // On failure those bytes are zeroed instead, so the caller never receives a partial number.
  if (ok)
    std::memcpy(number, bytes.data(), n);
  else
    std::memset(number, 0, n);
  return ok ? TRUE : FALSE;
}

void CQXPropertyListDataPage::MakeCalcTextRow(int row) {
  QLineEdit* edit = m_list.GetEditField(row);
  COrvoPropertyItem item;
  // Rows without an edit field or an item are skipped, and so is a row already made, so repeated
  // calls keep one entry per row.
  if (!edit || !m_list.GetItem(row, &item) || isCalcTextRow(row)) return;
  // The row's limit counts codes (x̄ is one), as the edit counts them; the
  // list's own would count the characters that show them.
  m_list.SetItemTextLimit(row, 0);
  // textLimit is unsigned, so it is clamped to INT_MAX before it goes to the int parameter.
  MakeCalcTextEdit(edit, int(std::min<UINT>(item.textLimit, INT_MAX)));
  m_calcTextRows.push_back(row);
}

bool CQXPropertyListDataPage::isCalcTextRow(int row) const {
  return std::find(m_calcTextRows.begin(), m_calcTextRows.end(), row) != m_calcTextRows.end();
}

QLineEdit* CQXPropertyListDataPage::focusedCalcTextRow() const {
  const int row = m_list.GetCurrentRow();
  QLineEdit* edit = m_list.GetEditField(row);
  // Null unless the current row's edit field has focus and belongs to a calculator-text row; the
  // Edit handlers then fall back to the list.
  return edit && edit->hasFocus() && isCalcTextRow(row) ? edit : nullptr;
}

void CQXPropertyListDataPage::OnEditUndo() { m_list.Undo(); }

void CQXPropertyListDataPage::OnEditCut() {
  if (QLineEdit* edit = focusedCalcTextRow()) CalcEditCut(edit);
  else m_list.Cut();
}

void CQXPropertyListDataPage::OnEditCopy() {
  if (QLineEdit* edit = focusedCalcTextRow()) CalcEditCopy(edit);
  else m_list.Copy();
}

void CQXPropertyListDataPage::OnEditPaste() {
  if (QLineEdit* edit = focusedCalcTextRow()) CalcEditPaste(edit);
  else m_list.Paste();
}

// Delete and Select All always go to the list, even in a calculator-text row.
void CQXPropertyListDataPage::OnEditClear() { m_list.Clear(); }
void CQXPropertyListDataPage::OnEditSelectAll() { m_list.SelectAll(); }
void CQXPropertyListDataPage::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_list.CanUndo()); }
// This handler serves Copy, Cut and Delete alike, so all three are enabled together.
void CQXPropertyListDataPage::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(m_list.CanCopy()); }
void CQXPropertyListDataPage::OnUpdateEditPaste(CCmdUI* ui) { ui->Enable(m_list.CanPaste()); }
void CQXPropertyListDataPage::OnUpdateEditSelectAll(CCmdUI* ui) { ui->Enable(m_list.CanSelectAll()); }
