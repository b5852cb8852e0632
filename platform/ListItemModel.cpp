/*
 * Stores the list's items as a vector of rows, each holding a vector of cells that may be shorter
 * than the column count, and serves them to Qt views as a flat table. Reads go through valid and
 * cellAt, which treat a missing cell as empty, so writes that give a cell content grow the row's
 * cells as needed. setData and setHeaderData signal the views only when a value really changes,
 * while the quiet setters write without any signal. Row and column insertion and removal keep
 * rows_, headers_ and columns_ in step inside the matching begin and end notifications.
 */
#include "platform/ListItemModel.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tallix {

namespace {

// LVCFMT_LEFT, LVCFMT_RIGHT and LVCFMT_CENTER.
enum : int { kFormatRight = 1, kFormatCenter = 2 };

// A text change is reported under both DisplayRole and EditRole, since data answers both from the
// same text; any other role is reported alone.
QList<int> rolesOf(int role) {
  return role == Qt::DisplayRole ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{role};
}

}  // namespace

// headers_ starts with one empty slot to match columns_ of 1: the item column exists before any
// column is inserted.
ListItemModel::ListItemModel(QObject* parent) : QAbstractTableModel(parent), headers_(1) {}

// Only the low two bits pick the alignment: 1 gives right, 2 centre, and 0 or 3 fall to left; for
// example 0x4001 & 3 is 1, so right.
Qt::Alignment ListItemModel::alignmentOf(int format) {
  switch (format & 3) {
    case kFormatRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case kFormatCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

int ListItemModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int ListItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// Also rejects indexes of another model and stale indexes whose row or column no longer exists
// after a removal.
bool ListItemModel::valid(const QModelIndex& index) const {
  return index.isValid() && index.model() == this && index.row() >= 0 && size_t(index.row()) < rows_.size() &&
         index.column() >= 0 && index.column() < columns_;
}

// A row may hold fewer cells than columns_, so a null result means an empty cell; the caller must
// already have checked the row is in range.
ListItemModel::Cell* ListItemModel::cellAt(int row, int column) {
  std::vector<Cell>& cells = rows_[size_t(row)].cells;
  return size_t(column) < cells.size() ? &cells[size_t(column)] : nullptr;
}

const ListItemModel::Cell* ListItemModel::cellAt(int row, int column) const {
  const std::vector<Cell>& cells = rows_[size_t(row)].cells;
  return size_t(column) < cells.size() ? &cells[size_t(column)] : nullptr;
}

QVariant ListItemModel::data(const QModelIndex& index, int role) const {
  if (!valid(index)) return QVariant();
  const int row = index.row();
  const int column = index.column();
  const Cell* cell = cellAt(row, column);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (cell && cell->callback && fetchText) {
        // The answer may have changed the rows: read what stands there now.
        const_cast<ListItemModel*>(this)->setCallbackQuietly(row, column, false);
        fetchText(row, column);
        // The row's cells may have been reallocated or removed by the answer, so the old cell
        // pointer is not reused.
        if (size_t(row) >= rows_.size() || column >= columns_) return QVariant();
        cell = cellAt(row, column);
      }
      return cell && cell->hasText ? QVariant(cell->text) : QVariant();
    case Qt::TextAlignmentRole:
      // A format of -1 gives no alignment, and the view uses its default.
      return cell && cell->format >= 0 ? QVariant(int(alignmentOf(cell->format))) : QVariant();
    default:
      break;
  }
  // Item-wide values live on the row, so they answer only on column 0; other columns give an
  // invalid variant for these roles.
  if (column != 0) return QVariant();
  const Row& item = rows_[size_t(row)];
  switch (role) {
    case kDataRole:
      return QVariant::fromValue<qulonglong>(item.data);
    case kImageRole:
      return item.image >= 0 ? QVariant(item.image) : QVariant();
    case kStateRole:
      return QVariant(item.state);
    default:
      return QVariant();
  }
}

bool ListItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!valid(index)) return false;
  const int row = index.row();
  const int column = index.column();
  Row& item = rows_[size_t(row)];
  bool changed = false;
  // Records a change only when the value differs, so setting an equal value emits nothing.
  auto assign = [&changed](auto& field, auto now) {
    if (field != now) field = now, changed = true;
  };
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // Setting text grows the row's cells up to this column; an invalid value clears the text
      // (hasText false) rather than storing an empty string, so data reports invalid again.
      if (item.cells.size() <= size_t(column)) item.cells.resize(size_t(column) + 1);
      Cell& cell = item.cells[size_t(column)];
      const bool has = value.isValid();
      const QString text = has ? value.toString() : QString();
      if (cell.hasText != has || cell.text != text) {
        cell.hasText = has;
        cell.text = text;
        changed = true;
      }
      break;
    }
    case kDataRole:
    case kImageRole:
    case kStateRole:
      // Item-wide roles are accepted only on column 0.
      if (column != 0) return false;
      if (role == kDataRole) assign(item.data, quint64(value.toULongLong()));
      // An invalid value stores -1, no image.
      if (role == kImageRole) assign(item.image, value.isValid() ? value.toInt() : -1);
      if (role == kStateRole) assign(item.state, value.toUInt());
      break;
    default:
      return false;
  }
  // An unchanged value still counts as success but sends no dataChanged.
  if (!changed) return true;
  // A new text or image is measured again.
  if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole || role == kImageRole)) item.sizes = {};
  emit dataChanged(index, index, rolesOf(role == Qt::EditRole ? int(Qt::DisplayRole) : role));
  return true;
}

Qt::ItemFlags ListItemModel::flags(const QModelIndex& index) const {
  // An item never has items below it: the report view asks nothing more.
  return valid(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// Vertical headers and columns never captioned fall back to the base class, which shows the
// section number.
QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= columns_) return QVariant();
  const auto& header = headers_[size_t(section)];
  if (!header) return QAbstractTableModel::headerData(section, orientation, role);
  // EditRole is read as DisplayRole, matching setHeaderData, which stores it under DisplayRole.
  const auto at = header->find(role == Qt::EditRole ? int(Qt::DisplayRole) : role);
  return at != header->end() ? at->second : QVariant();
}

bool ListItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return false;
  auto& header = headers_[size_t(section)];
  const bool made = !header;
  if (made) header.emplace();
  if (role == Qt::EditRole) role = Qt::DisplayRole;
  const auto at = header->find(role);
  const bool had = at != header->end();
  // Returns without a signal only when the caption slot already existed and the role's value is
  // the same, both absent or equal; the first write to a column always signals, even with an
  // invalid value, since the header then stops showing its number.
  if (!made && had == value.isValid() && (!had || at->second == value)) return true;
  if (value.isValid())
    (*header)[role] = value;
  else if (had)
    header->erase(at);
  emit headerDataChanged(orientation, section, section);
  return true;
}

// Every column gets a cell; formats beyond columns_ are ignored and columns without a format keep
// -1. Text and image go to column 0.
ListItemModel::Row ListItemModel::makeRow(const NewItem& item, const std::vector<int>& formats) const {
  Row row;
  row.cells.resize(size_t(columns_));
  for (size_t c = 0; c < row.cells.size() && c < formats.size(); ++c) row.cells[c].format = qint8(formats[c]);
  row.cells[0].text = item.text;
  row.cells[0].hasText = item.hasText;
  row.image = item.image;
  row.data = item.data;
  return row;
}

// Rows are built before beginInsertRows so views see them only complete; inserting 3 items at row
// 10 of 5 clamps to 5 and reports rows 5 to 7.
void ListItemModel::insertItems(int row, const std::vector<NewItem>& items, const std::vector<int>& formats) {
  if (items.empty()) return;
  row = std::clamp(row, 0, int(rows_.size()));
  std::vector<Row> made;
  made.reserve(items.size());
  for (const NewItem& item : items) made.push_back(makeRow(item, formats));
  beginInsertRows(QModelIndex(), row, row + int(items.size()) - 1);
  rows_.insert(rows_.begin() + row, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  endInsertRows();
}

// Added rows have no cells, so every cell reads empty; unlike insertItems, a row out of range is
// rejected, not clamped.
bool ListItemModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || size_t(row) > rows_.size() || count <= 0) return false;
  beginInsertRows(QModelIndex(), row, row + count - 1);
  rows_.insert(rows_.begin() + row, size_t(count), Row{});
  endInsertRows();
  return true;
}

// A range running past the last row is rejected rather than trimmed.
bool ListItemModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || size_t(row) + size_t(count) > rows_.size()) return false;
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  endRemoveRows();
  return true;
}

// A reset, not a removal, so the views drop all per-row state at once.
void ListItemModel::removeAll() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// Only rows whose cells reach past `column` get empty cells spliced in: inserting 2 at column 1 in
// a row of 3 cells moves old cells 1 and 2 to 3 and 4, while a row of 1 cell is left as is. New
// header slots are uncaptioned.
bool ListItemModel::insertColumns(int column, int count, const QModelIndex& parent) {
  if (parent.isValid() || column < 0 || column > columns_ || count <= 0) return false;
  beginInsertColumns(QModelIndex(), column, column + count - 1);
  for (Row& row : rows_)
    if (row.cells.size() > size_t(column)) row.cells.insert(row.cells.begin() + column, size_t(count), Cell{});
  headers_.insert(headers_.begin() + column, size_t(count), std::nullopt);
  columns_ += count;
  endInsertColumns();
  return true;
}

// Each row's erase range is clamped to its own cells: with 2 cells, removing columns 1 to 3 erases
// only cell 1.
bool ListItemModel::removeColumns(int column, int count, const QModelIndex& parent) {
  if (parent.isValid() || column < 0 || count <= 0 || column + count > columns_) return false;
  beginRemoveColumns(QModelIndex(), column, column + count - 1);
  for (Row& row : rows_) {
    const size_t from = std::min(row.cells.size(), size_t(column));
    const size_t to = std::min(row.cells.size(), size_t(column + count));
    row.cells.erase(row.cells.begin() + long(from), row.cells.begin() + long(to));
  }
  headers_.erase(headers_.begin() + column, headers_.begin() + column + count);
  columns_ -= count;
  endRemoveColumns();
  return true;
}

bool ListItemModel::validSlot(int row, int slot) const {
  return row >= 0 && size_t(row) < rows_.size() && slot >= 0 && slot < kSizeSlots;
}

// An invalid size means not measured, the same as after a forget.
QSize ListItemModel::keptSize(int row, int slot) const {
  return validSlot(row, slot) ? rows_[size_t(row)].sizes[size_t(slot)] : QSize();
}

void ListItemModel::keepSize(int row, int slot, QSize size) {
  if (validSlot(row, slot)) rows_[size_t(row)].sizes[size_t(slot)] = size;
}

void ListItemModel::forgetSizes() {
  for (Row& row : rows_) row.sizes = {};
}

// Clearing the mark of a cell not yet made does nothing; setting one makes the cell. No signal is
// sent.
void ListItemModel::setCallbackQuietly(int row, int column, bool callback) {
  if (row < 0 || size_t(row) >= rows_.size() || column < 0 || column >= columns_) return;
  std::vector<Cell>& cells = rows_[size_t(row)].cells;
  if (cells.size() <= size_t(column)) {
    if (!callback) return;
    cells.resize(size_t(column) + 1);
  }
  cells[size_t(column)].callback = callback;
}

// A column past the row's cells answers false.
bool ListItemModel::hasText(int row, int column) const {
  if (row < 0 || size_t(row) >= rows_.size() || column < 0) return false;
  const Cell* cell = cellAt(row, column);
  return cell && cell->hasText;
}

// nullopt clears the text; a column-0 change drops the kept sizes as setData does, but silently.
void ListItemModel::setTextQuietly(int row, int column, const std::optional<QString>& text) {
  if (row < 0 || size_t(row) >= rows_.size() || column < 0 || column >= columns_) return;
  std::vector<Cell>& cells = rows_[size_t(row)].cells;
  if (cells.size() <= size_t(column)) {
    if (!text) return;
    cells.resize(size_t(column) + 1);
  }
  Cell& cell = cells[size_t(column)];
  cell.hasText = text.has_value();
  cell.text = text.value_or(QString());
  if (column == 0) rows_[size_t(row)].sizes = {};
}

int ListItemModel::image(int row) const {
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].image : -1;
}

int ListItemModel::format(int row) const {
  const Cell* cell = row >= 0 && size_t(row) < rows_.size() ? cellAt(row, 0) : nullptr;
  return cell ? cell->format : -1;
}

// Null for a callback cell, so a caller never reads a text not yet fetched.
const QString* ListItemModel::text(int row) const {
  const Cell* cell = row >= 0 && size_t(row) < rows_.size() ? cellAt(row, 0) : nullptr;
  return cell && cell->hasText && !cell->callback ? &cell->text : nullptr;
}

// 0 for a row out of range.
quint64 ListItemModel::value(int row) const {
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].data : 0;
}

}  // namespace tallix
