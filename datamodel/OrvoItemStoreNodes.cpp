// The tree operations, enumeration and item streams of the item store.
#include "datamodel/OrvoItemStore.h"


#include <algorithm>
#include <cstring>

namespace {

// The path field is a fixed array that need not end in a NUL, so strnlen caps the length at the
// array's size and a completely full field still gives a bounded string.
std::string pathOf(const OrvoNodeInfo* info) { return std::string(info->path, strnlen(info->path, sizeof info->path)); }

std::string descriptionOf(const OrvoNodeInfo* info) {
  return std::string(info->description, strnlen(info->description, sizeof info->description));
}

// Only the node's own name goes into the path field, not its full path from the root; the size
// field is left as the caller set it.
void fill(OrvoNodeInfo* out, const COrvoStoreNode& node) {
  out->flags = node.flags;
  out->SetPath(node.name.c_str());
  out->SetDescription(node.description.c_str());
  out->valueA = node.valueA;
  out->valueB = node.valueB;
}

// Walks the parent links up to the root, so a node counts as under itself as well as under any of
// its ancestors.
bool isUnder(const COrvoStoreNode* node, const COrvoStoreNode* ancestor) {
  for (; node; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- paths

bool COrvoItemStore::SplitPath(const std::string& path, char separator, std::string* folder, std::string* leaf) {
  // With separator '\', "\A\b" cuts at index 2 and gives folder "\A" and leaf "b"; a path with no
  // separator fails here.
  const size_t cut = path.rfind(separator);
  if (cut == std::string::npos) return false;
  *folder = path.substr(0, cut);
  *leaf = path.substr(cut + 1);
  // For "\b" the cut is at 0 and the folder comes out empty, so it becomes the lone separator that
  // stands for the root; a trailing separator, as in "\A\", leaves an empty leaf and fails below.
  if (folder->empty() && !path.empty() && path[0] == separator) *folder = std::string(1, separator);
  return !folder->empty() && !leaf->empty();
}

COrvoStoreNode* COrvoItemStore::FindFolder(const std::string& path) const {
  COrvoStoreNode* node = const_cast<COrvoStoreNode*>(&m_rootNode);
  // The lone separator names the root itself and is not looked up as a segment.
  if (path == std::string(1, m_separator)) return node;
  size_t pos = (!path.empty() && path[0] == m_separator) ? 1 : 0;
  // Using <= lets the last segment after the final separator be read; for "\A\B" the segments are
  // "A" and then "B", after which pos is size + 1 and the loop ends. Each step matches folders
  // only, so an item's name in the middle of a path fails.
  while (pos <= path.size()) {
    size_t end = path.find(m_separator, pos);
    if (end == std::string::npos) end = path.size();
    node = node->FindFolderChild(path.substr(pos, end - pos));
    if (!node) return nullptr;
    pos = end + 1;
  }
  return node;
}

// The leaf is looked up among all children of its folder, and a folder of that name is preferred
// over an item of the same name.
COrvoStoreNode* COrvoItemStore::FindNode(const std::string& path) const {
  std::string folder, leaf;
  if (!SplitPath(path, m_separator, &folder, &leaf)) return nullptr;
  COrvoStoreNode* parent = FindFolder(folder);
  return parent ? parent->FindChild(leaf) : nullptr;
}

// ---------------------------------------------------------------- nodes

COrvoStoreNode* COrvoItemStore::NewNode(const OrvoNodeInfo* info, const std::string& leaf) {
  auto* node = new COrvoStoreNode;
  // Ids come from a running counter. OpenItemStream gives the last id back by decrementing it when
  // it removes a node it has just made.
  node->id = m_nextFreeId++;
  node->flags = info->flags;
  // Only the leaf is kept as the name; the folder part of the path is given by the node's place in
  // the tree.
  node->name = leaf;
  node->description = descriptionOf(info);
  node->valueA = info->valueA;
  node->valueB = info->valueB;
  return node;
}

BOOL COrvoItemStore::AddNodeChecked(const OrvoNodeInfo* info, COrvoStoreNode** created) {
  *created = nullptr;
  if (!info) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  std::string folder, leaf;
  if (!SplitPath(pathOf(info), m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  const bool isFolder = (info->flags & kNodeFolder) != 0;
  const bool underRoot = folder == std::string(1, m_separator);
  // A folder straight under the root whose name is already used by a root folder gets its own
  // error code; nothing refuses a deeper folder with a repeated name.
  if (isFolder && underRoot && m_rootNode.FindFolderChild(leaf)) return Fail(ORVO_E_ROOTFOLDEREXISTS);
  COrvoStoreNode* parent = FindFolder(folder);
  if (!parent) return Fail(ORVO_E_PATHNOTFOUND);
  // An item is refused when any child of that name exists, whether folder or item.
  if (!isFolder && parent->FindChild(leaf)) return Fail(ORVO_E_NODEEXISTS);

  *created = parent->InsertChild(std::unique_ptr<COrvoStoreNode>(NewNode(info, leaf)));
  return TRUE;
}

BOOL COrvoItemStore::AddNode(const OrvoNodeInfo* info) {
  m_lastError = 0;
  COrvoStoreNode* created = nullptr;
  if (!AddNodeChecked(info, &created)) return FALSE;
  return TreeChanged();
}

// The stream name is derived from the node id; the result of DestroyElement is dropped, and
// nothing happens when no item storage is open.
void COrvoItemStore::DestroyItemElement(DWORD id) {
  if (m_items) m_items->DestroyElement(ItemStreamName(id).c_str());
}

BOOL COrvoItemStore::DeleteNode(const char* path) {
  m_lastError = 0;
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  std::string folder, leaf;
  if (!path || !SplitPath(path, m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  COrvoStoreNode* node = FindNode(path);
  // A path whose folder or leaf is missing returns FALSE with the error left at 0.
  if (!node) return FALSE;
  // Enumerations of the removed folders end.
  for (auto& h : m_findHandles)
    if (h->folder && isUnder(h->folder, node)) h->folder = nullptr;
  // Descendants deepest first, with their data streams (failures ignored).
  struct Walk {
    COrvoItemStore* store;
    // Children are taken from the back, so Unlink, which searches from the end, finds each one at
    // once; a child's own children and its stream go before the child itself is unlinked.
    void operator()(COrvoStoreNode* n) {
      while (!n->Children().empty()) {
        COrvoStoreNode* child = n->Children().back().get();
        (*this)(child);
        store->DestroyItemElement(child->id);
        // The unique_ptr that Unlink hands back is dropped here, which frees the child, so it is
        // used only before this call.
        n->Unlink(child);
      }
    }
  };
  Walk{this}(node);
  // The node with id 1, or a node without a parent, is emptied but kept; any other node loses its
  // stream and is freed by the unlink, so it must not be touched afterwards.
  if (node->id != 1 && node->parent) {
    DestroyItemElement(node->id);
    node->parent->Unlink(node);
  }
  return TreeChanged();
}

BOOL COrvoItemStore::SetNodeInfo(const char* path, const OrvoNodeInfo* info, int mask) {
  m_lastError = 0;
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  if (!info) return Fail(ORVO_E_BADPATH);
  std::string folder, leaf;
  if (!path || !SplitPath(path, m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  COrvoStoreNode* node = FindNode(path);
  if (!node) return FALSE;
  // The whole text of the path field becomes the new name as it stands, without being split into
  // folder and leaf.
  if (mask & ORVO_SET_NAME) node->SetName(pathOf(info));
  if (mask & ORVO_SET_DESCRIPTION) node->SetDescription(descriptionOf(info));
  if (mask & ORVO_SET_VALUEA) node->valueA = info->valueA;
  if (mask & ORVO_SET_VALUEB) node->valueB = info->valueB;
  // The flag bits are applied in order, so when both ADDFLAGS and CLEARFLAGS are set, the flags in
  // info are added and then cleared again, and clearing wins.
  if (mask & ORVO_SET_ADDFLAGS) node->SetFlags(node->flags | info->flags);
  if (mask & ORVO_SET_CLEARFLAGS) node->SetFlags(node->flags & ~info->flags);
  return TreeChanged();
}

BOOL COrvoItemStore::GetNodeInfo(const char* path, OrvoNodeInfo* out) {
  m_lastError = 0;
  if (!out) return Fail(ORVO_E_BADPATH);
  std::string folder, leaf;
  if (!path || !SplitPath(path, m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  COrvoStoreNode* node = FindNode(path);
  if (!node) return Fail(ORVO_E_PATHNOTFOUND);
  // The size is set before fill, which leaves it untouched.
  out->size = sizeof(OrvoNodeInfo);
  fill(out, *node);
  return TRUE;
}

BOOL COrvoItemStore::FindChildByDescription(const char* folderPath, const char* description, OrvoNodeInfo* out) {
  m_lastError = 0;
  if (!out || !description) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  // A null folder path is reported the same way as a folder that does not exist.
  const COrvoStoreNode* folder = folderPath ? FindFolder(folderPath) : nullptr;
  if (!folder) return Fail(ORVO_E_PATHNOTFOUND);
  const COrvoStoreNode* child = folder->FindChildByDescription(description);
  if (!child) return Fail(ORVO_E_NOTFOUND);
  *out = OrvoNodeInfo{};
  fill(out, *child);
  return TRUE;
}

BOOL COrvoItemStore::IsDescriptionTaken(const char* folderPath, const char* description, const char* exceptName) {
  m_lastError = 0;
  // Bad input or a closed store answers FALSE (not taken), without recording an error.
  if (!IsOpen() || !folderPath || !description) return FALSE;
  const COrvoStoreNode* folder = FindFolder(folderPath);
  // A null exceptName becomes "", so only an item actually named "" is excluded from the match.
  return folder && folder->FindOtherItemByDescription(description, exceptName ? exceptName : "") ? TRUE : FALSE;
}

// ---------------------------------------------------------------- enumeration

BOOL COrvoItemStore::FindFirst(const char* folderPath, OrvoFindHandle* out) {
  m_lastError = 0;
  if (!out) return Fail(ORVO_E_BADPATH);
  *out = nullptr;
  COrvoStoreNode* folder = folderPath ? FindFolder(folderPath) : nullptr;
  // A missing or empty folder gives no handle: *out stays null and FALSE comes back.
  if (!folder || folder->Children().empty()) return FALSE;
  auto data = std::make_unique<OrvoFindData>();
  data->folder = folder;
  *out = data.get();
  // The store owns the enumeration state; the caller holds only a raw pointer to it until
  // FindClose.
  m_findHandles.push_back(std::move(data));
  return TRUE;
}

BOOL COrvoItemStore::FindNext(OrvoFindHandle handle) {
  m_lastError = 0;
  if (!handle || !handle->folder) return FALSE;
  // With 3 children the positions run 0..2; at position 2, 3 >= 3 holds, so FALSE comes back and
  // the position stays where it is.
  if (handle->position + 1 >= handle->folder->Children().size()) return FALSE;
  ++handle->position;
  return TRUE;
}

BOOL COrvoItemStore::GetFoundInfo(OrvoFindHandle handle, OrvoNodeInfo* out) {
  m_lastError = 0;
  // This also catches a position that the folder has outgrown after children were removed, and a
  // handle whose folder was deleted.
  if (!handle || !out || !handle->folder || handle->position >= handle->folder->Children().size())
    return Fail(ORVO_E_BADPATH);
  *out = OrvoNodeInfo{};
  fill(out, *handle->folder->Children()[handle->position]);
  return TRUE;
}

BOOL COrvoItemStore::FindClose(OrvoFindHandle handle) {
  m_lastError = 0;
  for (auto it = m_findHandles.begin(); it != m_findHandles.end(); ++it) {
    if (it->get() == handle) {
      // Erasing destroys the find data, so the handle dangles from here on.
      m_findHandles.erase(it);
      return TRUE;
    }
  }
  return Fail(ORVO_E_BADPATH);
}

// ---------------------------------------------------------------- item streams

BOOL COrvoItemStore::OpenItemStream(const OrvoNodeInfo* info, IStream** out, int flags) {
  m_lastError = 0;
  if (!out) return Fail(ORVO_E_BADPATH);
  *out = nullptr;
  if (!info) return Fail(ORVO_E_BADPATH);
  std::string folder, leaf;
  if (!SplitPath(pathOf(info), m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  COrvoStoreNode* node = FindNode(pathOf(info));
  bool created = false;
  if (node) {
    // An existing node is opened as it is unless the caller asked for a node that must be new.
    if ((flags & ORVO_STREAM_CREATENODE) && (flags & ORVO_STREAM_NEWNODEONLY)) return Fail(ORVO_E_NODEEXISTS);
  } else {
    // A missing node without CREATENODE returns FALSE with the error left at 0.
    if (!(flags & ORVO_STREAM_CREATENODE)) return FALSE;
    if (!AddNodeChecked(info, &node)) return FALSE;
    created = true;
  }
  // READ takes precedence over WRITE, so READ|WRITE opens the stream read-only, and neither flag
  // gives read-write.
  DWORD mode = (flags & ORVO_STREAM_READ) ? STGM_READ : (flags & ORVO_STREAM_WRITE) ? STGM_WRITE : STGM_READWRITE;
  // Streams inside a structured storage must be opened with exclusive sharing.
  mode |= STGM_SHARE_EXCLUSIVE;
  const std::string name = ItemStreamName(node->id);
  // CREATE passes STGM_CREATE, which replaces any stream already stored under that name.
  HRESULT hr = (flags & ORVO_STREAM_CREATE) ? m_items->CreateStream(name.c_str(), mode | STGM_CREATE, 0, 0, out)
                                            : m_items->OpenStream(name.c_str(), nullptr, mode, 0, out);
  if (FAILED(hr) || !*out) {
    if (*out) (*out)->Release();
    *out = nullptr;
    // A node made for this stream goes again: no item without data is left.
    if (created) {
      // Unlinking frees the node just made; taking back its id is correct only because no other id
      // was drawn in between.
      node->parent->Unlink(node);
      --m_nextFreeId;
    }
    return FailHr(hr);
  }
  if (created) return TreeChanged();
  return TRUE;
}

BOOL COrvoItemStore::CloseItemStream(IStream* stream) {
  m_lastError = 0;
  if (!stream) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  stream->Release();
  return TRUE;
}

BOOL COrvoItemStore::DeleteItemStream(const OrvoNodeInfo* info) {
  m_lastError = 0;
  if (!info) return Fail(ORVO_E_BADPATH);
  std::string folder, leaf;
  if (!SplitPath(pathOf(info), m_separator, &folder, &leaf)) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  COrvoStoreNode* node = FindNode(pathOf(info));
  if (!node) return Fail(ORVO_E_PATHNOTFOUND);
  const HRESULT hr = m_items->DestroyElement(ItemStreamName(node->id).c_str());
  if (FAILED(hr) && DWORD(hr) != 0x80030002) return FailHr(hr);  // already missing counts as done
  // The store is marked changed even when the stream was already gone.
  m_dirty = TRUE;
  return TRUE;
}

BOOL COrvoItemStore::Read(IStream* stream, void* buffer, DWORD count) {
  m_lastError = 0;
  if (!stream) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  ULONG read = 0;
  const HRESULT hr = stream->Read(buffer, count, &read);
  if (FAILED(hr)) return FailHr(hr);
  // A short read counts as a failure: asking for 10 bytes and getting 4 gives ORVO_E_FAIL.
  return read == count ? TRUE : Fail(ORVO_E_FAIL);
}

BOOL COrvoItemStore::Write(IStream* stream, const void* buffer, DWORD count) {
  m_lastError = 0;
  if (!stream) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  ULONG written = 0;
  const HRESULT hr = stream->Write(buffer, count, &written);
  // Any bytes that were written mark the store changed, even when the write then reports failure.
  if (written) m_dirty = TRUE;
  if (FAILED(hr)) return FailHr(hr);
  return written == count ? TRUE : Fail(ORVO_E_FAIL);
}

BOOL COrvoItemStore::GetStreamLength(IStream* stream, DWORD* out) {
  m_lastError = 0;
  if (!stream || !out) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  STATSTG stat{};
  const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) return FailHr(hr);
  *out = DWORD(stat.cbSize);
  return TRUE;
}

BOOL COrvoItemStore::SetStreamLength(IStream* stream, DWORD length) {
  m_lastError = 0;
  if (!stream) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  const HRESULT hr = stream->SetSize(length);
  if (FAILED(hr)) return FailHr(hr);
  m_dirty = TRUE;
  return TRUE;
}

BOOL COrvoItemStore::Seek(IStream* stream, DWORD position) {
  m_lastError = 0;
  if (!stream) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  // The position is counted from the start of the stream.
  const HRESULT hr = stream->Seek(position, STREAM_SEEK_SET, nullptr);
  return FAILED(hr) ? FailHr(hr) : TRUE;
}

BOOL COrvoItemStore::GetStreamPosition(IStream* stream, DWORD* out) {
  m_lastError = 0;
  if (!stream || !out) return Fail(ORVO_E_BADPATH);
  if (!IsOpen()) return Fail(ORVO_E_NOTOPEN);
  std::uint64_t position = 0;
  // Seeking 0 bytes from the current position reads the position without moving it; the result is
  // cut to 32 bits.
  const HRESULT hr = stream->Seek(0, STREAM_SEEK_CUR, &position);
  if (FAILED(hr)) return FailHr(hr);
  *out = DWORD(position);
  return TRUE;
}
