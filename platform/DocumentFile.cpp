// The file side of CDocument: new, open, save, save as and the question
// before unsaved changes go.
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/OutsideFile.h"
#include "platform/WinApp.h"
#include "platform/WriteProtection.h"

#include <QFile>

namespace {

constexpr UINT kSaveAsTitle = 61441;     // "Enregistrer sous"
constexpr UINT kUntitled = 61443;        // "sans nom"
constexpr UINT kFailedToOpen = 61697;    // "L'ouverture du document a échoué."
constexpr UINT kAskToSave = 61699;       // "Enregistrer les modifications apportées à %1?"

}  // namespace

// A new document has no path, so a later Save goes through DoFileSave's empty-path branch and asks
// for a name.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  pathName_.clear();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path) {
  // The file is opened only to check that it can be read. On failure the message names the path,
  // and the current contents stay, since DeleteContents runs only after the check.
  if (!tallix::OutsideFile(QFile::encodeName(path).constData(), tallix::kUnboundedFile).isOpen()) {
    AfxMessageBox(CLanguageLibrary::FormatMessage(kFailedToOpen, path), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The base save writes nothing. A document with data overrides it and returns FALSE on failure,
// and DoSave passes that on without changing the path.
BOOL CDocument::OnSaveDocument(const QString&) {
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::DeleteContents() {}

void CDocument::OnCloseDocument() { DeleteContents(); }

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // A document without a title is named by the untitled string in the question.
  const QString name = title_.isEmpty() ? CLanguageLibrary::LoadString(kUntitled) : title_;
  switch (AfxMessageBox(CLanguageLibrary::FormatMessage(kAskToSave, name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    // No lets the contents go without saving them.
    default:
      return TRUE;
  }
}

BOOL CDocument::DoFileSave() {
  // A write-protected file is saved under a new name: an empty path makes DoSave ask for one.
  if (pathName_.isEmpty() || tallix::writeProtectedAt(QFile::encodeName(pathName_).constData()))
    return DoSave(QString());
  return DoSave(pathName_);
}

BOOL CDocument::DoSave(const QString& path, BOOL replace) {
  QString name = path;
  if (name.isEmpty()) {
    name = pathName_;
    // Only a replacing save of a document without a file proposes its title. The title "a/b"
    // becomes "ab" followed by the template's extensions.
    if (replace && name.isEmpty()) {
      // The title with the template's extensions; the dialog keeps what a
      // file name can hold.
      name = title_;
      name.remove(QLatin1Char('/'));
      QString extensions;
      if (docTemplate_ && docTemplate_->GetDocString(extensions, CDocTemplate::filterExt)) name += extensions;
    }
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(name, kSaveAsTitle, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, docTemplate_))
      return FALSE;
  }
  // The path and title change only after a successful save, so a failed one keeps the document's
  // old file.
  if (!OnSaveDocument(name)) return FALSE;
  if (replace) SetPathName(name);
  return TRUE;
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(QString()); }
