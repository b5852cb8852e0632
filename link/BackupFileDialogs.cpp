/*
 * A file dialog with a template that holds a description edit and a read button, used to save,
 * send or relabel backup files. The description is held as CP-1252 text in m_description.
 * OnInitDialog shows it in the edit, and OnFileNameOK takes it back when the chosen name is
 * accepted. The read button, and in the send variant every change of selection or folder, load the
 * selected file's stored description into the edit. The save variant adds an overwrite prompt, the
 * send variant opens existing files with a read-only description, and the description variant
 * saves without the prompt.
 */
#include "link/BackupFileDialogs.h"

#include "charset/Cp1252.h"
#include "link/BackupFiles.h"
#include "platform/LanguageLibrary.h"
#include "platform/TypedText.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr DWORD kCommonFlags = OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;

constexpr UINT kSendTitle = 10100;         // "Envoyer fichier de sauvegarde"
constexpr UINT kSaveTitle = 10101;         // "Enregistrer fichier de sauvegarde"
constexpr UINT kDescriptionTitle = 10102;  // "Modifier description"
constexpr UINT kSendButton = 10261;        // "Envoyer"

}  // namespace

// The title id is kept so that OnInitDialog can load the title text.
CQXBackupFileDialog::CQXBackupFileDialog(BOOL open, const QString& defaultExt, const QString& filter,
                                         QWidget* parent, DWORD flags, UINT templateId, UINT titleId)
    : CFileDialog(open, defaultExt, {}, flags, filter, parent), m_titleId(titleId) {
  SetTemplate(templateId);
}

QLineEdit* CQXBackupFileDialog::GetDescriptionEdit() const {
  // Without the template's child window there is no edit, and callers then skip the description.
  return GetChild() ? GetDlgItemAs<QLineEdit>(GetChild(), IDC_DESCRIPTION) : nullptr;
}

BOOL CQXBackupFileDialog::OnInitDialog() {
  SetTitle(CLanguageLibrary::LoadString(m_titleId));
  if (QLineEdit* edit = GetDescriptionEdit()) edit->setText(tallix::fromCp1252(m_description));
  if (auto* read = GetChild() ? GetDlgItemAs<QPushButton>(GetChild(), IDC_READ) : nullptr) {
    // Enter in the file name still chooses the file.
    read->setAutoDefault(false);
    connect(read, &QPushButton::clicked, this, &CQXBackupFileDialog::ShowSelectedDescription);
  }
  return TRUE;
}

void CQXBackupFileDialog::ShowSelectedDescription() {
  QLineEdit* edit = GetDescriptionEdit();
  if (!edit) return;
  const QString path = GetSelectedPath();
  std::string description;
  // No selection, or a file whose description cannot be read, leaves the edit empty.
  if (path.isEmpty() || !ReadBackupDescription(QFile::encodeName(path).constData(), &description))
    edit->clear();
  else
    edit->setText(tallix::fromCp1252(description));
}

// Returning TRUE keeps the dialog open and FALSE accepts the name; without an edit the name is
// accepted and m_description keeps its old value.
BOOL CQXBackupFileDialog::OnFileNameOK() {
  QLineEdit* edit = GetDescriptionEdit();
  if (!edit) return FALSE;
  // A description the file cannot keep whole keeps the dialog open on it.
  if (tallix::refuseTextNotKept(edit->text(), edit)) return TRUE;
  m_description = tallix::toCp1252(edit->text());
  return FALSE;
}

CQXBackupSaveDialog::CQXBackupSaveDialog(const QString& defaultExt, const QString& filter, QWidget* parent)
    : CQXBackupFileDialog(FALSE, defaultExt, filter, parent, kCommonFlags | OFN_OVERWRITEPROMPT, kTemplateId,
                          kSaveTitle) {}

CQXBackupSendDialog::CQXBackupSendDialog(const QString& defaultExt, const QString& filter, QWidget* parent)
    : CQXBackupFileDialog(TRUE, defaultExt, filter, parent, kCommonFlags, kTemplateId, kSendTitle) {}

BOOL CQXBackupSendDialog::OnInitDialog() {
  // The base sets the title, the initial text and the read button first; the send dialog then
  // changes the OK label and the edit on top of that.
  CQXBackupFileDialog::OnInitDialog();
  SetOkButtonText(CLanguageLibrary::LoadString(kSendButton));
  // The description is shown, not edited, here.
  if (QLineEdit* edit = GetDescriptionEdit()) edit->setReadOnly(true);
  // Both signals refresh the edit, so it always shows the description of the file currently
  // selected.
  connect(this, &CFileDialog::selectionChanged, this, &CQXBackupSendDialog::ShowSelectedDescription);
  connect(this, &CFileDialog::folderChanged, this, &CQXBackupSendDialog::ShowSelectedDescription);
  return TRUE;
}

CQXBackupDescriptionDialog::CQXBackupDescriptionDialog(const QString& defaultExt, const QString& filter,
                                                       QWidget* parent)
    : CQXBackupFileDialog(FALSE, defaultExt, filter, parent, kCommonFlags, kTemplateId, kDescriptionTitle) {}
