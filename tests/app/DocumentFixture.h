// The document test fixture: the program's document in its template, with
// a folder of its own, the messages it shows and the helpers that save,
// open and look into files as a user and another program would.
#pragma once

#include "app/DocManagerEx.h"
#include "app/QXDoc.h"
#include "app/QXSingleDocTemplate.h"
#include "app/QXTreeView.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/FrameWnd.h"
#include "platform/WinApp.h"
#include "platform/storage/StorageTestHooks.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace documenttest {

using namespace tallix::test;

inline QByteArray readStream(COrvoItemStore* store, const char* path) {
  COrvoItemStream stream(store);
  if (!stream.Open(path, 1, FALSE)) return "<missing>";
  DWORD length = 0;
  stream.GetLength(&length);
  QByteArray bytes(int(length), '\0');
  stream.Read(bytes.data(), length);
  return bytes;
}

class Document : public ::testing::Test {
 protected:
  Document() {
    app.m_pDocManager = std::make_unique<CDocManagerEx>();
    app.AddDocTemplate(new CQXSingleDocTemplate(128, 128, 135, RUNTIME_CLASS(CQXDoc), RUNTIME_CLASS(CFrameWnd),
                                                RUNTIME_CLASS(CQXTreeView)));
    app.OnFileNew();
    doc = qobject_cast<CQXDoc*>(app.m_pDocManager->GetDocTemplates().front()->GetDocuments().at(0));
  }
  ~Document() override {
    tallix::cfb::testhooks::clearWriteFailures();
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    app.m_pDocManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  // Saves the document under `name` through Save As.
  bool saveAs(const QString& name) {
    FileDialogScript script;
    script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path(name)); });
    doc->OnFileSave(ID_FILE_SAVE_AS);
    return doc->GetPathName() == path(name) && !doc->IsModified();
  }
  // Opens through the application, then lets posted commands run.
  CDocument* open(const QString& name) {
    CDocument* opened = app.OpenDocumentFile(path(name));
    QCoreApplication::sendPostedEvents();
    return opened;
  }
  // A saved document whose Document Info is changed by `edit`.
  void writeWithInfo(const QString& name, const std::function<void(QByteArray&)>& edit) {
    ASSERT_TRUE(saveAs(name));
    ASSERT_TRUE(doc->OnNewDocument());  // lets the file go
    COrvoItemStore store;
    ASSERT_TRUE(store.Open(QFile::encodeName(path(name)).constData(), ORVO_SHARE_EXCLUSIVE));
    QByteArray info = readStream(&store, kDocInfoPath);
    edit(info);
    COrvoItemStream stream(&store);
    ASSERT_TRUE(stream.Open(kDocInfoPath, 2, FALSE));
    stream.Write(info.constData(), UINT(info.size()));
    stream.Close();
    ASSERT_TRUE(store.Commit());
  }
  void addProgram(const char* name) {
    OrvoNodeInfo node;
    node.SetPath((std::string("\\Calculator\\Program\\") + name).c_str());
    node.valueB = 4001;
    ASSERT_TRUE(doc->GetItemStore()->AddNode(&node));
    doc->SetModifiedFlag();
  }
  // Whether the file as it lies on disk holds the node (read from a copy:
  // the document keeps its file to itself).
  bool fileHasNode(const QString& name, const char* nodePath) {
    const QString copy = path(QStringLiteral("snapshot"));
    QFile::remove(copy);
    if (!QFile::copy(path(name), copy)) return false;
    COrvoItemStore store;
    const bool found = store.Open(QFile::encodeName(copy).constData(), ORVO_OPEN_READONLY) && hasNode(&store, nodePath);
    store.Close();
    QFile::remove(copy);
    return found;
  }
  bool hasNode(COrvoItemStore* store, const char* nodePath) {
    OrvoNodeInfo node;
    return store->GetNodeInfo(nodePath, &node);
  }
  // Files the program NAME holding `data`, as a receive does.
  void putProgram(const char* name, const QByteArray& data) {
    COrvoItemStream stream(doc->GetItemStore());
    ASSERT_TRUE(stream.Create((std::string("\\Calculator\\Program\\") + name).c_str(), 2, name));
    stream.Write(data.constData(), UINT(data.size()));
    stream.Close();
    doc->SetModifiedFlag();
  }

  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
  CWinApp app;
  QTemporaryDir dir;
  CQXDoc* doc = nullptr;
};

}  // namespace documenttest
