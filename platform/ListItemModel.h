// The list control's items as one Qt table model: a row per item, a column
// per sub-item, kept in a vector of plain rows so that a list of many items
// is filled, measured and read without an object or a variant per cell.
//
// What the views and the helpers see through QAbstractItemModel:
// - DisplayRole (and EditRole) is the cell's text, invalid while it has
//   none; a cell whose text is a callback asks `fetchText` for it the first
//   time it is read.
// - TextAlignmentRole: the format the cell's column had when its item was
//   made (cells of columns added later have none).
// - The list's own roles below, on the item column.
// - Columns are inserted, removed and captioned through the model as
//   through any other (the list helpers label the report view's model);
//   a header never captioned shows its number.
// An item keeps a measured size for each of kSizeSlots ways of showing it
// (the list's formats); setting its text or image forgets them.
#pragma once

#include <QAbstractTableModel>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tallix {

class ListItemModel : public QAbstractTableModel {
 public:
  enum Role : int {
    kDataRole = Qt::UserRole,      // the item's 32/64-bit value (qulonglong)
    kImageRole = Qt::UserRole + 1,  // the index in the list's image list
    kStateRole = Qt::UserRole + 2,  // LVIS_ bits besides selection and focus
  };

  // A new item: its text (none when `hasText` is false), image (-1 none)
  // and value.
  struct NewItem {
    QString text;
    bool hasText = true;
    int image = -1;
    quint64 data = 0;
  };

  explicit ListItemModel(QObject* parent);

  // How a cell of an LVCFMT_ format aligns its text.
  static Qt::Alignment alignmentOf(int format);

  // Asked, with the cell's row and column, for the text of a callback cell
  // being read; the callback mark is already gone.
  std::function<void(int, int)> fetchText;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

  // Items inserted at `row` (0 to the count), their cells aligned by the
  // column `formats`; the views hear of them once.
  void insertItems(int row, const std::vector<NewItem>& items, const std::vector<int>& formats);
  // Every row gone as one reset: the views start afresh from no rows.
  void removeAll();

  // Read and written without telling the views (they are asking now, or
  // the change shows nowhere).
  static constexpr int kSizeSlots = 3;
  QSize keptSize(int row, int slot) const;
  void keepSize(int row, int slot, QSize size);
  void forgetSizes();
  void setCallbackQuietly(int row, int column, bool callback);
  bool hasText(int row, int column) const;
  void setTextQuietly(int row, int column, const std::optional<QString>& text);
  int image(int row) const;
  // The item column's LVCFMT_ format, -1 none; its text, null without one.
  int format(int row) const;
  const QString* text(int row) const;
  quint64 value(int row) const;

 private:
  struct Cell {
    QString text;
    qint8 format = -1;  // LVCFMT_ when the cell was made; -1 none
    bool hasText = false;
    bool callback = false;
  };
  struct Row {
    std::vector<Cell> cells;  // as many as there were columns; missing ones are empty
    int image = -1;
    quint64 data = 0;
    uint state = 0;
    std::array<QSize, kSizeSlots> sizes;  // each invalid until measured
  };

  bool valid(const QModelIndex& index) const;
  bool validSlot(int row, int slot) const;
  Cell* cellAt(int row, int column);
  const Cell* cellAt(int row, int column) const;
  Row makeRow(const NewItem& item, const std::vector<int>& formats) const;

  std::vector<Row> rows_;
  int columns_ = 1;
  // A column's caption roles, once it was captioned.
  std::vector<std::optional<std::map<int, QVariant>>> headers_;
};

}  // namespace tallix
