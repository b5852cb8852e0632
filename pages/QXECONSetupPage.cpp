/*
 * Edits the set-up records of the view's working data-logger item through a property list whose
 * rows are described by kRows, each row tied to one field of the record. ShowSetup reads a record
 * into the rows, ValidateSetupRows checks them, and WriteSetupRecord writes them back. The combo
 * lists stored set-ups by number, with 0 standing for the current set-up ("cda_mem"). OnSave and
 * OnDelete change the working item at once, while StoreToItem writes edited rows into set-up 0 and
 * copies every record into the document entry. The three sensor rows also offer the custom probe
 * records and are rebuilt when the view reports that probes changed.
 */
#include "pages/QXECONSetupPage.h"

#include "charset/CalcCharset.h"
#include "charset/Cp1252.h"
#include "datamodel/QXDataLoggerItem.h"
#include "datamodel/QXDocEntry.h"
#include "pages/QXECONRecords.h"
#include "pages/QXECONView.h"
#include "pages/QXSensorList.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeClass.h"

#include <cstdio>

namespace {

// Language-library string IDs passed to FormatMessage or AfxMessageBox.
constexpr UINT kNoData = 10160, kOverwrite = 10157, kConfirmDelete = 10158, kCannotDelete = 10159;
constexpr UINT kCurrentSetupText = 10979, kUnknownSensor = 10700;
constexpr UINT kOutOfMemory = 61706, kCommandFailed = 61705;
// Calculator numbers take 9 bytes in a record, and Calc rows read and write exactly this many.
constexpr int kNumberBytes = 9;
// Titles are read and written 19 wide, while the edit row accepts at most 18 characters.
constexpr int kTitleWidth = 19, kTitleLimit = 18;

// What a row shows and how it goes into the record.
enum class Row {
  Number,    // the memory number: the record's name, not a field
  Title,     // text
  Calc,      // a calculator number of 9 bytes
  Int,       // an integer within minimum..maximum
  OptInt,    // the same, or empty for 0
  Sensor,    // a sensor code of the sensor list
  Choice,    // a value of an option table
};

// The field is the position passed to the record accessors, and -1 for the Number row, which has
// none. The table indexes kTables for Choice rows, and minimum/maximum are checked only for Int,
// OptInt and the Number row.
struct SetupRow {
  UINT label;
  Row kind;
  int field;
  int table;  // option table of a choice row
  int minimum, maximum;
};

// The array index is the row index. Row 0 must stay Number and row 1 Title, because
// ValidateSetupRows and OnSave address them by index, and the Sensor rows must stay at 4..6.
constexpr SetupRow kRows[CQXECONSetupDataPage::kRowCount] = {
    {10984, Row::Number, -1, -1, 1, 99},  {10200, Row::Title, 0, -1, 0, 0},    {10951, Row::Calc, 19, -1, 0, 0},
    {10952, Row::Int, 28, -1, 1, 255},    {10953, Row::Sensor, 30, 0, 0, 0},  {10954, Row::Sensor, 32, 0, 0, 0},
    {10955, Row::Sensor, 34, 0, 0, 0},    {10956, Row::Choice, 36, 1, 0, 0},  {10957, Row::Int, 38, -1, 1, 20},
    {10958, Row::Int, 39, -1, 1, 20},     {10959, Row::Int, 40, -1, 1, 20},   {10960, Row::Int, 41, -1, 1, 20},
    {10961, Row::Choice, 46, 10, 0, 0},   {10962, Row::Choice, 48, 2, 0, 0},  {10963, Row::Choice, 50, 3, 0, 0},
    {10964, Row::OptInt, 51, -1, 1, 20},  {10965, Row::Choice, 52, 4, 0, 0},  {10966, Row::Choice, 54, 5, 0, 0},
    {10967, Row::Calc, 56, -1, 0, 0},     {10968, Row::Calc, 65, -1, 0, 0},   {10969, Row::Choice, 74, 6, 0, 0},
    {10970, Row::Choice, 76, 7, 0, 0},    {10971, Row::Calc, 78, -1, 0, 0},   {10972, Row::Calc, 87, -1, 0, 0},
    {10973, Row::Choice, 96, 8, 0, 0},    {10974, Row::Choice, 98, 8, 0, 0},  {10978, Row::Choice, 100, 9, 0, 0},
};
// The sensor rows are 4, 5 and 6; m_unknownSensor is indexed by row minus 4.
constexpr int kFirstSensorRow = 4;

// The option tables; the texts are the language library's, as stored.
constexpr EconOptionTable kSensors[] = {
    {0, 10800},   {1, 10701},   {2, 10702},   {7, 10707},   {8, 10708},   {9, 10709},   {11, 10711},
    {12, 10712},  {13, 10713},  {14, 10714},  {15, 10715},  {16, 10716},  {17, 10717},  {18, 10718},
    {19, 10719},  {20, 10720},  {21, 10721},  {22, 10722},  {23, 10723},  {24, 10724},  {25, 10725},
    {26, 10726},  {27, 10727},  {30, 10730},  {31, 10731},  {32, 10732},  {33, 10733},  {34, 10734},
    {35, 10735},  {-1, 0}};
constexpr EconOptionTable kSonic[] = {{0, 10800}, {102, 10801}, {103, 10802}, {-1, 0}};
constexpr EconOptionTable kRecordTime[] = {{0, 10840}, {1, 10841}, {2, 10842}, {3, 10843}, {4, 10844}, {-1, 0}};
constexpr EconOptionTable kChannel[] = {{1, 10850}, {2, 10851}, {3, 10852}, {4, 10853}, {-1, 0}};
constexpr EconOptionTable kFilter[] = {{0, 10840}, {1, 10860}, {2, 10861}, {3, 10862},
                                       {4, 10863}, {5, 10864}, {6, 10865}, {-1, 0}};
constexpr EconOptionTable kViewWindow[] = {{0, 10870}, {1, 10871}, {2, 10872}, {-1, 0}};
constexpr EconOptionTable kTrigger[] = {{10, 10880}, {0, 10881}, {1, 10882}, {2, 10883}, {3, 10884},
                                        {4, 10885},  {5, 10886}, {6, 10887}, {7, 10888}, {-1, 0}};
constexpr EconOptionTable kClock[] = {{0, 10890}, {1, 10891}, {12, 10892}, {-1, 0}};
constexpr EconOptionTable kEdge[] = {{1, 10900}, {0, 10901}, {-1, 0}};
constexpr EconOptionTable kPhotogate[] = {{0, 10904}, {1, 10905}, {-1, 0}};
constexpr EconOptionTable kYesNo[] = {{1, 10906}, {0, 10907}, {-1, 0}};
// SetupRow::table indexes this array, and every table ends with value -1, which each loop stops
// on. Table 0 is also the base list of every sensor row.
constexpr const EconOptionTable* kTables[] = {kSensors, kSonic,       kRecordTime, kChannel, kFilter, kViewWindow,
                                              kTrigger, kClock,       kEdge,       kPhotogate, kYesNo};

QString numberText(int number) { return QString::number(number); }

}  // namespace

// An out-of-range index gives nullptr, which buildRows treats as a row without choices.
const EconOptionTable* CQXECONSetupDataPage::GetOptionTable(int index) {
  return index >= 0 && index < int(std::size(kTables)) ? kTables[index] : nullptr;
}

const CMessageMap& CQXECONSetupDataPage::messageMap() {
  using P = CQXECONSetupDataPage;
  // Built once on first call and chained to the base map, so base commands still dispatch.
  static const CMessageMap map = MessageMapOf<P>(CQXPropertyListDataPage::messageMap())
                                     .command(kOpen, &P::OnOpen)
                                     .command(kSave, &P::OnSave)
                                     .command(kDelete, &P::OnDelete);
  return map;
}

CQXECONSetupDataPage::CQXECONSetupDataPage(CQXECONDataView* view) : CQXPropertyListDataPage(kPageId), m_view(view) {}

CQXECONSetupDataPage::~CQXECONSetupDataPage() = default;

CQXDataLoggerItem* CQXECONSetupDataPage::workingItem() const { return m_view ? m_view->GetWorkingItem() : nullptr; }

// The combo is fetched before fillCombo, and the rows are built before LoadFromItem shows set-up
// 0. m_initialised is set last, so ReloadWorkingItem and DoDataExchange do nothing before the rows
// exist.
BOOL CQXECONSetupDataPage::OnInitDialog() {
  CQXPropertyListDataPage::OnInitDialog();
  m_combo = GetDlgItemAs<QComboBox>(int(kCombo));
  buildRows();
  fillCombo();
  LoadFromItem(nullptr);
  m_initialised = TRUE;
  return FALSE;
}

// The first pass adds every row so that all indices exist, and the second fills choices. Sensor
// and Choice rows become drop-down lists, and Int, OptInt and Number rows get ES_NUMBER.
void CQXECONSetupDataPage::buildRows() {
  for (const SetupRow& def : kRows) {
    COrvoPropertyItem row;
    row.label = CLanguageLibrary::LoadString(def.label);
    const bool dropDown = def.kind == Row::Sensor || def.kind == Row::Choice;
    row.kind = dropDown ? COrvoPropertyItem::DropDownList : COrvoPropertyItem::EditField;
    row.style = dropDown ? CBS_DROPDOWNLIST | WS_VSCROLL
                : def.kind == Row::Int || def.kind == Row::OptInt || def.kind == Row::Number ? ES_NUMBER
                                                                                            : 0;
    if (def.kind == Row::Title) row.textLimit = kTitleLimit;
    m_list.AddItem(row);
  }
  for (int r = 0; r < kRowCount; ++r) {
    if (kRows[r].kind == Row::Title) {
      MakeCalcTextRow(r);
    } else if (kRows[r].kind == Row::Sensor) {
      RefreshSensorChoices(r);
    } else if (const EconOptionTable* table = kRows[r].kind == Row::Choice ? GetOptionTable(kRows[r].table) : nullptr) {
      for (; table->value != -1; ++table)
        m_list.InsertChoice(r, CLanguageLibrary::LoadString(table->stringId), -1, DWORD(table->value));
      m_list.SetChoiceIndex(r, 0);
    }
  }
  m_list.FitLabelColumn();
  m_list.SelectItem(0);
}

// Each entry carries its record number as data, so record 7 titled "Pendulum" becomes "07:
// Pendulum" with data 7. The "cda_mem" record goes in as m_currentName with data 0. Without a
// working item the combo stays empty.
void CQXECONSetupDataPage::fillCombo() {
  if (!m_combo) return;
  m_combo->clear();
  CQXDataLoggerItem* item = workingItem();
  if (!item) return;
  const CQXRawBlockList& records = item->GetBlockList();
  for (int i = 0; i < records.GetCount(); ++i) {
    const CQXRawBlock* record = records.GetAt(i);
    if (const int n = EconRecordNumber(record, "10"))
      InsertSortedEntry(m_combo, FormatEconEntry("%02d: %s", n, ReadEconText(record, 0, kTitleWidth)), n);
    else if (record->Name() == "cda_mem")
      InsertSortedEntry(m_combo, m_currentName, 0);
  }
}

void CQXECONSetupDataPage::selectCombo(int number) {
  if (m_combo) m_combo->setCurrentIndex(FindEntryByData(m_combo, number));
}

// Always shows set-up 0, whatever entry is passed, and reports TRUE even when no such record
// exists.
BOOL CQXECONSetupDataPage::LoadFromItem(CQXDocEntry*) {
  ShowSetup(EconSetupRecordName(0), 0);
  selectCombo(0);
  m_list.SetModified(FALSE);
  return TRUE;
}

// Keeps at most one unknown entry per sensor row: the previous one is removed first, then the code
// is looked up. A code no entry carries, such as 99, gets an appended entry "<unknown text> (99)",
// which is selected and remembered for the next call.
void CQXECONSetupDataPage::chooseSensor(int row, DWORD code) {
  int& unknown = m_unknownSensor[row - kFirstSensorRow];
  if (unknown >= 0) {
    m_list.DeleteChoice(row, unknown);
    unknown = -1;
  }
  if (m_list.SetChoiceByData(row, code)) return;
  // snprintf cuts the text at 127 characters.
  char text[128];
  std::snprintf(text, sizeof text, "%s (%d)", CLanguageLibrary::LoadStringA(kUnknownSensor).c_str(), int(code));
  unknown = m_list.InsertChoice(row, tallix::fromCp1252(text), -1, code);
  m_list.SetChoiceIndex(row, unknown);
}

// A missing record gives a message only for numbers 1..99, so a missing set-up 0 fails silently. A
// field that cannot be read leaves an Int row empty and a Sensor or Choice row on its previous
// entry.
BOOL CQXECONSetupDataPage::ShowSetup(const std::string& name, int number) {
  CQXDataLoggerItem* item = workingItem();
  if (!item) return FALSE;
  const CQXRawBlock* record = item->FindBlock(name.c_str());
  if (!record) {
    if (number >= 1 && number <= 99)
      AfxMessageBox(CLanguageLibrary::FormatMessage(kNoData, numberText(number)), MB_ICONQUESTION);
    return FALSE;
  }
  for (int r = 0; r < kRowCount; ++r) {
    const SetupRow& def = kRows[r];
    DWORD value = 0;
    // The record accessors report success as 1; the Number row has no field and so never has a
    // value.
    const bool hasValue = def.field >= 0 && CQXDataLoggerItem::GetIntField(record, def.field, &value) == 1;
    switch (def.kind) {
      case Row::Number: SetRowText(r, std::to_string(number)); break;
      case Row::Title: SetRowText(r, ReadEconText(record, def.field, kTitleWidth)); break;
      case Row::Calc: {
        BYTE bytes[kNumberBytes] = {};
        std::string text;
        if (CQXDataLoggerItem::GetBytesField(record, def.field, bytes, sizeof bytes) == 1)
          NumberToText(bytes, sizeof bytes, FALSE, &text);
        SetRowText(r, text);
        break;
      }
      case Row::Int: SetRowText(r, hasValue ? std::to_string(value) : std::string()); break;
      // Shows a stored 0 as empty, matching ValidateSetupRows, which accepts empty as 0.
      case Row::OptInt: SetRowText(r, hasValue && value != 0 ? std::to_string(value) : std::string()); break;
      case Row::Sensor:
        if (hasValue) chooseSensor(r, value);
        break;
      case Row::Choice:
        if (hasValue) m_list.SetChoiceByData(r, value);  // an unknown value keeps the current entry
        break;
    }
  }
  m_list.SelectItem(0);
  m_list.update();
  // What is shown is not an edit of the rows.
  m_list.SetModified(FALSE);
  return TRUE;
}

// OnSave asks for the number and title checks only for a numbered set-up. Set-up 0 writes "--"
// instead of the title, and a number of 0 would fail the 1..99 range.
BOOL CQXECONSetupDataPage::ValidateSetupRows(BOOL withNumberAndTitle) {
  if (withNumberAndTitle && (!CheckIntRange(0, kRows[0].minimum, kRows[0].maximum) || !CheckNotEmpty(1)))
    return FALSE;
  for (int r = 0; r < kRowCount; ++r) {
    const SetupRow& def = kRows[r];
    switch (def.kind) {
      case Row::Int:
        if (!CheckIntRange(r, def.minimum, def.maximum)) return FALSE;
        break;
      case Row::OptInt:
        // Empty stands for 0, "no list".
        if (!GetRowText(r).empty() && !CheckIntRange(r, def.minimum, def.maximum)) return FALSE;
        break;
      case Row::Calc:
        if (!CheckNumber(r)) return FALSE;
        break;
      default: break;
    }
  }
  return TRUE;
}

// Returns FALSE only when the named record is missing. The Number row is not stored, because the
// caller's name selects the record. Sensor and Choice fields are written only when the row has a
// selected entry.
BOOL CQXECONSetupDataPage::WriteSetupRecord(const std::string& name, int number) {
  CQXDataLoggerItem* item = workingItem();
  CQXRawBlock* record = item ? item->FindBlock(name.c_str()) : nullptr;
  if (!record) return FALSE;
  for (int r = 0; r < kRowCount; ++r) {
    const SetupRow& def = kRows[r];
    DWORD choice = 0;
    switch (def.kind) {
      case Row::Number: break;
      case Row::Title:
        // Set-up 0 always gets "--" as its title.
        WriteEconText(record, def.field, number != 0 ? GetRowText(r) : std::string("--"), kTitleWidth);
        break;
      case Row::Calc: {
        BYTE bytes[kNumberBytes];
        TextToNumber(bytes, sizeof bytes, FALSE, GetRowText(r));
        CQXDataLoggerItem::SetBytesField(record, def.field, bytes, sizeof bytes);
        break;
      }
      case Row::Int:
      case Row::OptInt: CQXDataLoggerItem::SetIntField(record, def.field, DWORD(GetRowInt(r))); break;
      case Row::Sensor:
      case Row::Choice:
        if (GetRowChoice(r, &choice)) CQXDataLoggerItem::SetIntField(record, def.field, choice);
        break;
    }
  }
  return TRUE;
}

// Rows outside 4..6 are ignored. The list is rebuilt as the base sensor table, then the sensor
// list, then each custom probe record as "name: unit" with code 2000+n; for example, probe 5
// becomes code 2005. The current code is read before the reset and chosen again afterwards.
void CQXECONSetupDataPage::RefreshSensorChoices(int row) {
  if (row < kFirstSensorRow || row >= kFirstSensorRow + 3) return;
  DWORD current = 0;
  const BOOL chosen = GetRowChoice(row, &current);
  m_list.ResetChoices(row);
  // ResetChoices also dropped any unknown entry, so its remembered index is cleared.
  m_unknownSensor[row - kFirstSensorRow] = -1;
  for (const EconOptionTable* t = GetOptionTable(0); t->value != -1; ++t)
    m_list.InsertChoice(row, CLanguageLibrary::LoadString(t->stringId), -1, DWORD(t->value));
  for (const QXSensor& sensor : ReadSensorList())
    m_list.InsertChoice(row, tallix::fromCp1252(sensor.name), -1, DWORD(sensor.number));
  if (CQXDataLoggerItem* item = workingItem()) {
    const CQXRawBlockList& records = item->GetBlockList();
    for (int i = 0; i < records.GetCount(); ++i) {
      const CQXRawBlock* record = records.GetAt(i);
      if (const int n = EconRecordNumber(record, "20")) {
        // Fields 2000 and 2019, 19 and 9 wide, are where the probe page writes a probe's name and
        // unit.
        const std::string text = ReadEconText(record, 2000, 19) + ": " + ReadEconText(record, 2019, 9);
        m_list.InsertChoice(row, CalcPlainText(text), -1, DWORD(2000 + n));
      }
    }
  }
  if (chosen)
    chooseSensor(row, current);  // a code no entry carries any more stays, as unknown
  else
    m_list.SetChoiceIndex(row, 0);
}

// The sensor rows are refreshed before LoadFromItem, so set-up 0 can select custom probe codes.
void CQXECONSetupDataPage::ReloadWorkingItem() {
  if (!m_initialised) return;
  for (int r = kFirstSensorRow; r < kFirstSensorRow + 3; ++r) RefreshSensorChoices(r);
  fillCombo();
  LoadFromItem(nullptr);
}

// Refreshes only when loading rows, after initialisation, and when the view reports changed
// probes. The flag is then cleared, so one change causes one rebuild.
void CQXECONSetupDataPage::DoDataExchange(CDataExchange* pDX) {
  CQXPropertyListDataPage::DoDataExchange(pDX);
  if (pDX->m_bSaveAndValidate || !m_initialised || !m_view || !m_view->GetProbesChanged()) return;
  for (int r = kFirstSensorRow; r < kFirstSensorRow + 3; ++r) RefreshSensorChoices(r);
  m_view->SetProbesChanged(FALSE);
}

BOOL CQXECONSetupDataPage::Validate(TreeItemInfo*) {
  // Rows are written only when they were edited.
  return !m_list.IsModified() || ValidateSetupRows(FALSE);
}

void CQXECONSetupDataPage::OnOpen() {
  int number = 0;
  if (GetSelectedEntryData(m_combo, &number)) ShowSetup(EconSetupRecordName(number), number);
}

// Number 0 is the current set-up: it is saved without asking and created if missing. An existing
// numbered record needs confirmation, and a missing one is added through AddSetupRecord(0,
// number), whose failure is reported as out of memory. The confirmation shows the number
// space-padded (" 7: ...") and the combo zero-padded ("07: ...").
void CQXECONSetupDataPage::OnSave() {
  CQXDataLoggerItem* item = workingItem();
  if (!item) return;
  const int number = GetRowInt(0);
  if (!ValidateSetupRows(number != 0)) return;
  const std::string name = EconSetupRecordName(number);
  if (const CQXRawBlock* record = item->FindBlock(name.c_str()); record && number != 0) {
    const std::string entry = FormatEconEntry("%2d: %s", number, ReadEconText(record, 0, kTitleWidth));
    if (AfxMessageBox(CLanguageLibrary::FormatMessage(kOverwrite, CalcPlainText(entry)),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
  } else if (!record && !item->AddSetupRecord(0, number)) {
    AfxMessageBox(kOutOfMemory, MB_ICONSTOP);
    return;
  }
  WriteSetupRecord(name, number);
  // Only numbered set-ups change the combo, because entry 0 keeps m_currentName.
  if (m_combo && number != 0) ReplaceSortedEntry(m_combo, FormatEconEntry("%02d: %s", number, GetRowText(1)), number);
  m_modified = TRUE;
  // The rows are stored now: the commit leaves "cda_mem" alone.
  m_list.SetModified(FALSE);
}

// Set-up 0 cannot be deleted. After a deletion, set-up 0 is shown and its entry selected, and the
// entry of the deleted number is removed.
void CQXECONSetupDataPage::OnDelete() {
  CQXDataLoggerItem* item = workingItem();
  int number = 0;
  if (!item || !GetSelectedEntryData(m_combo, &number)) return;
  if (number == 0) {
    AfxMessageBox(CLanguageLibrary::FormatMessage(kCannotDelete, CLanguageLibrary::LoadString(kCurrentSetupText)),
                  MB_ICONQUESTION);
    return;
  }
  const std::string name = EconSetupRecordName(number);
  const CQXRawBlock* record = item->FindBlock(name.c_str());
  if (!record) return;
  const std::string entry = FormatEconEntry("%d: %s", number, ReadEconText(record, 0, kTitleWidth));
  if (AfxMessageBox(CLanguageLibrary::FormatMessage(kConfirmDelete, CalcPlainText(entry)),
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  item->RemoveBlock(name.c_str());
  ShowSetup(EconSetupRecordName(0), 0);
  if (m_combo) m_combo->removeItem(FindEntryByData(m_combo, number));
  selectCombo(0);
  m_modified = TRUE;
}

// Returns TRUE without copying when there is no working item or no entry. Otherwise the target's
// records are cleared and every record of the working item, header and data, is added in order.
BOOL CQXECONSetupDataPage::StoreToItem(CQXDocEntry* entry) {
  CQXDataLoggerItem* working = workingItem();
  if (!working || !entry) return TRUE;
  if (m_list.IsModified()) {
    // The rows on screen become the current set-up, which may have to be made.
    if (!working->FindBlock("cda_mem") && !working->AddSetupRecord(0, 0)) {
      AfxMessageBox(kOutOfMemory, MB_ICONSTOP);
      return FALSE;
    }
    WriteSetupRecord(EconSetupRecordName(0), 0);
  }
  // An entry without an item gets a new one, while an existing item of another type is reported as
  // a failed command rather than replaced.
  if (!entry->GetItem()) entry->SetItem(new CQXDataLoggerItem);
  auto* target = dynamic_cast<CQXDataLoggerItem*>(entry->GetItem());
  if (!target) {
    AfxMessageBox(kCommandFailed, MB_ICONSTOP);
    return FALSE;
  }
  CQXRawBlockList& records = target->GetBlockList();
  records.RemoveAll();
  const CQXRawBlockList& source = working->GetBlockList();
  for (int i = 0; i < source.GetCount(); ++i) {
    const CQXRawBlock* record = source.GetAt(i);
    records.AddBlock(record->HeaderImage(), CQXRawBlock::kHeaderSize, record->GetData(), record->GetLength());
  }
  return TRUE;
}
