// Text that comes into a line edit from elsewhere: a paste (the Paste key,
// the edit's context menu, the Edit menu through Paste()), the selection
// clipboard's middle button, a drop from another window. An edit that
// takes only part of such text (one line of it, what fits its limit, the
// characters that have a code) must not have its validator cut or change
// it: a QLineEdit whose validator changes its text forgets its undo
// history, and Undo then takes back nothing, not even what was typed
// before. Here the text is fitted first (`Fit`) and goes in with the
// edit's own insert, as one edit that Undo and Redo take back. What an
// input method commits goes in composed, so that an edit's limit of
// characters never cuts an accent from its letter.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QMenu;

class CQXPastedTextFilter : public QObject {
  Q_OBJECT

 public:
  // What goes in, in place of the edit's selection, for `text` from
  // elsewhere.
  using Fit = std::function<QString(const QLineEdit* edit, const QString& text)>;

  // Watches `edit`, whose child it becomes. Without `fit`, text goes in
  // composed (tallix::composedText), cut to the room the edit's limit of
  // characters leaves: a letter and its combining accent take one place.
  explicit CQXPastedTextFilter(QLineEdit* edit, Fit fit = {});

  // The filter that `edit` was given, or null.
  static CQXPastedTextFilter* Of(const QLineEdit* edit);

  // `text` fitted, in place of the selection or at the caret; nothing where
  // the fitted text is empty and nothing is selected.
  void Insert(const QString& text);
  // The clipboard's text (or the selection's), as Insert puts it.
  void Paste(QClipboard::Mode mode = QClipboard::Clipboard);

  // `text` cut to `room` characters, never inside a pair of surrogates:
  // what a fit gives an edit with that much room left.
  static QString CutToRoom(QString text, qsizetype room);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The edit's own context menu before it shows, its Paste entry already
  // going through Paste(); a filter with more of its own rewires them here.
  virtual void adjustContextMenu(QMenu* menu);
  // Makes the entry of `menu` whose untranslated text is `source` ("&Copy",
  // "Cu&t", "&Paste": the edit's own, as its translation gives them) run
  // `run` instead.
  static void rewireEntry(QMenu* menu, const char* source, const std::function<void()>& run);

  QLineEdit* edit_;

 private:
  Fit fit_;
};

// Limits `edit` to `limit` characters (QLineEdit's own limit), with a
// pasted-text filter without a fit: what is pasted, dropped or committed
// goes in composed and cut to the room left, so that the limit counts a
// letter and its accent once and never cuts them apart.
void SetLineEditLimit(QLineEdit* edit, int limit);
