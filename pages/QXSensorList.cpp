/*
 * Reads the sensor table from the "Sensor List" section into name/number pairs, writes it back as
 * one section, and judges which names can be stored. The dialog loads the table into a two-column
 * list in OnInitDialog. Add and Delete change only the rows. The file is written only when data
 * exchange saves, so closing without saving leaves it untouched. GetSensors is the one path from
 * rows back to QXSensor values, and both Add's duplicate checks and the save use it.
 */
#include "pages/QXSensorList.h"

#include "charset/Cp1252.h"
#include "classlib/ListHelpers.h"
#include "classlib/SettingsTable.h"
#include "platform/AtomicFile.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/PastedTextFilter.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramPaths.h"
#include "platform/TypedText.h"

#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr char kFileName[] = "Sensor.lst";
constexpr char kSection[] = "Sensor List";
// The section comes back as NUL-ended lines followed by an extra NUL, so anything past this many
// bytes is cut off.
constexpr DWORD kSectionBuffer = 32766;
constexpr int kMaxNumber = 32767;
constexpr int kMaxName = 128;
constexpr UINT kNoText = 10578, kNumberUsed = 10579, kWriteFailed = 61734;

constexpr UINT kCaptions[] = {10211, 10210};
constexpr int kWidths[] = {24, 6};
const ListColumnSetup kColumns{2, kCaptions, kWidths, tallix::settings::kSensorDialog, "List Width"};

std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Folds only A–Z, so "Temp" matches "TEMP", but bytes above 127 must be equal exactly; names of
// different length never match.
bool sameAsciiName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A value that reads as a number: a sign and at least one digit.
bool isNumber(const std::string& value) {
  // Only the first character after an optional sign is checked: "+5" and "12abc" pass, while "",
  // "-" and "abc" fail.
  const size_t digit = !value.empty() && (value[0] == '+' || value[0] == '-') ? 1 : 0;
  return digit < value.size() && value[digit] >= '0' && value[digit] <= '9';
}

}  // namespace

std::vector<QXSensor> ReadSensorList() {
  const std::string path = encoded(tallix::findDataFile(QString::fromLatin1(kFileName)));
  std::vector<char> buffer(kSectionBuffer, 0);
  const DWORD length = GetPrivateProfileSection(kSection, buffer.data(), kSectionBuffer, path.c_str());
  std::vector<QXSensor> sensors;
  const tallix::IniSnapshot list(path);  // read once for the numbers
  // Stops at the returned length or at an empty string, which is the extra NUL that ends the
  // block.
  for (DWORD at = 0; at < length && buffer[at];) {
    const std::string line(&buffer[at]);
    at += DWORD(line.size()) + 1;
    const size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    // A line with no '=' is judged by an empty value, so it is skipped like a non-numeric one.
    if (!isNumber(equals == std::string::npos ? std::string() : line.substr(equals + 1))) continue;
    // The number comes from the snapshot's parse, not from the line text; a result of -1 drops the
    // sensor.
    const int number = int(list.readInt(kSection, name, -1));
    if (number != -1) sensors.push_back({name, number});
  }
  return sensors;
}

BOOL WriteSensorList(const std::vector<QXSensor>& sensors) {
  const QString target = tallix::writableDataFilePath(QString::fromLatin1(kFileName));
  // The first change of the shipped list keeps its other lines.
  const QString shipped = tallix::programFilePath(QString::fromLatin1(kFileName));
  if (!QFile::exists(target) && QFile::exists(shipped)) {
    QByteArray bytes;
    // If the shipped copy cannot be read or copied, nothing is written and the section is not
    // touched.
    if (!tallix::readWholeFile(shipped, &bytes, kMaxProfileFileSize) || !tallix::writeFileAtomically(target, bytes))
      return FALSE;
  }
  std::string lines;
  // Each line ends in a NUL and the extra NUL ends the block; an empty vector gives an empty
  // section.
  for (const QXSensor& s : sensors) lines += s.name + "=" + std::to_string(s.number) + '\0';
  lines += '\0';
  return WritePrivateProfileSection(kSection, lines.c_str(), encoded(target).c_str());
}

BOOL IsStorableSensorName(const std::string& name) {
  // A name with '=' would be split at that character on reading, and one starting with ';' or '['
  // would read back as a comment or a section header.
  if (name.empty() || name.find('=') != std::string::npos || name.front() == ';' || name.front() == '[') return FALSE;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(name.front()) && !blank(name.back());
}

// ---------------------------------------------------------------- dialog

const CMessageMap& CQXSensorListDlg::messageMap() {
  static const CMessageMap map = MessageMapOf<CQXSensorListDlg>(CDialog::messageMap())
                                     .command(kAddButton, &CQXSensorListDlg::OnAdd)
                                     .command(kDeleteButton, &CQXSensorListDlg::OnDelete);
  return map;
}

CQXSensorListDlg::CQXSensorListDlg(QWidget* parent) : CDialog(kTemplateId, parent) {}

CQXSensorListDlg::~CQXSensorListDlg() = default;

int CQXSensorListDlg::DoModal() {
  const int result = CDialog::DoModal();
  // Widths are saved whatever the dialog returned, but only if the list control was found.
  if (list_) SaveListColumnWidths(list_, &kColumns);
  return result;
}

BOOL CQXSensorListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_ = GetDlgItemAs<QTreeWidget>(kList);
  name_ = GetDlgItemAs<QLineEdit>(kNameEdit);
  number_ = GetDlgItemAs<QSpinBox>(kNumberEdit);
  if (list_) {
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    InitListColumns(list_, &kColumns);
    const std::vector<QXSensor> sensors = ReadSensorList();
    // Rows keep file order, and the first row starts selected.
    for (size_t i = 0; i < sensors.size(); ++i) insertRow(int(i), sensors[i]);
    if (!sensors.empty()) selectRow(0);
  }
  if (number_) {
    number_->setRange(0, kMaxNumber);
    number_->setValue(0);
  }
  SetLineEditLimit(name_, kMaxName);
  return TRUE;
}

void CQXSensorListDlg::insertRow(int index, const QXSensor& sensor) {
  auto* row = new QTreeWidgetItem;
  row->setText(0, tallix::fromCp1252(sensor.name));
  row->setText(1, QString::number(sensor.number));
  // The number is also stored as item data, so GetSensors reads an int instead of parsing the
  // shown text.
  row->setData(0, Qt::UserRole, sensor.number);
  list_->insertTopLevelItem(index, row);
}

void CQXSensorListDlg::selectRow(int index) {
  QTreeWidgetItem* row = list_->topLevelItem(index);
  if (!row) return;
  list_->setCurrentItem(row);
  row->setSelected(true);
  list_->scrollToItem(row);
}

std::vector<QXSensor> CQXSensorListDlg::GetSensors() const {
  std::vector<QXSensor> sensors;
  for (int i = 0; list_ && i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    // Names go back to Windows-1252 here, matching what ReadSensorList produced.
    sensors.push_back({tallix::toCp1252(row->text(0)), row->data(0, Qt::UserRole).toInt()});
  }
  return sensors;
}

void CQXSensorListDlg::OnAdd() {
  if (!list_ || !name_ || !number_) return;
  if (tallix::refuseTextNotKept(name_->text(), name_)) return;
  const std::string name = tallix::toCp1252(name_->text());
  const std::vector<QXSensor> sensors = GetSensors();
  // Duplicate names are compared ignoring ASCII case, so adding "PH" beside "ph" is refused.
  const bool known = std::any_of(sensors.begin(), sensors.end(), [&](const QXSensor& s) { return sameAsciiName(s.name, name); });
  if (!IsStorableSensorName(name) || known) {
    AfxMessageBox(kNoText, MB_ICONEXCLAMATION);
    name_->setFocus();
    return;
  }
  // Commits any half-typed spin text before value() is read; otherwise the last accepted value
  // would be used.
  number_->interpretText();
  const int number = number_->value();
  if (std::any_of(sensors.begin(), sensors.end(), [&](const QXSensor& s) { return s.number == number; })) {
    AfxMessageBox(kNumberUsed, MB_ICONEXCLAMATION);
    number_->setFocus();
    return;
  }
  // New sensors go to the top and become the selection.
  insertRow(0, {name, number});
  selectRow(0);
  list_->setFocus();
}

void CQXSensorListDlg::OnDelete() {
  if (!list_) return;
  QTreeWidgetItem* row = list_->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = list_->indexOfTopLevelItem(row);
  delete list_->takeTopLevelItem(index);
  // Deleting row 2 selects row 1, and deleting row 0 selects the new row 0; on an empty list
  // selectRow finds no item and returns.
  selectRow(std::max(index - 1, 0));
  list_->setFocus();
}

void CQXSensorListDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate || !list_) return;
  // Marks the list as the control that Fail returns focus to.
  pDX->PrepareCtrl(kList);
  if (WriteSensorList(GetSensors())) return;
  const QString path = tallix::writableDataFilePath(QString::fromLatin1(kFileName));
  AfxMessageBox(CLanguageLibrary::FormatMessage(kWriteFailed, path), MB_ICONSTOP);
  pDX->Fail();
}
