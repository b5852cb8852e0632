/*
 * Implements the storage objects over a tree of Node elements that a CompoundFile loads and
 * commits. A root StorageImpl owns the tree. Each sub-storage or stream opened below a storage is
 * registered in that storage's open_ map and points into its nodes, so reverting or destroying
 * walks that map downward. Direct storages change nodes in place and pass dirty_ and flushDirect
 * upward to the root, which writes the whole tree through file_->commit. Transacted sub-storages
 * share the parent's node until their first change, when prepareChange swaps in a private tree
 * that Commit hands back. holdWrites postpones root writes during CopyTo.
 */
#include "platform/storage/StorageObjects.h"

#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix::cfb {

bool validModeBits(DWORD mode) {
  // Any bit outside the known set fails, as does an access value of 3 or a share value above
  // STGM_SHARE_DENY_NONE.
  constexpr DWORD kKnown = 0x3 | 0x70 | STGM_TRANSACTED | STGM_SIMPLE | STGM_PRIORITY | STGM_DELETEONRELEASE |
                           STGM_NOSCRATCH | STGM_CREATE | STGM_CONVERT | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR;
  return (mode & ~kKnown) == 0 && accessOf(mode) != 3 && shareOf(mode) <= STGM_SHARE_DENY_NONE;
}

namespace {

// Modes of elements below a storage: exclusive, no transaction for streams,
// nothing that only a file can have.
HRESULT checkElementMode(DWORD mode, bool storage, bool creating) {
  // Elements below a storage must be exclusive; STGM_CREATE is allowed only when creating, and
  // STGM_TRANSACTED only for storages. STGM_DELETEONRELEASE gives STG_E_INVALIDFUNCTION rather
  // than an invalid flag.
  if (!validModeBits(mode) || shareOf(mode) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
  DWORD refused = STGM_PRIORITY | STGM_CONVERT | STGM_SIMPLE | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR;
  if (!storage) refused |= STGM_TRANSACTED;
  if (!creating) refused |= STGM_CREATE;
  if (mode & refused) return STG_E_INVALIDFLAG;
  if (mode & STGM_DELETEONRELEASE) return STG_E_INVALIDFUNCTION;
  return S_OK;
}

}  // namespace

StorageImpl::StorageImpl(std::shared_ptr<CompoundFile> file, std::unique_ptr<Node> tree, DWORD mode)
    : file_(std::move(file)), mode_(mode), root_(true), transacted_(mode & STGM_TRANSACTED) {
  // The root owns its tree, and node_ points into it until Revert reloads it or Release drops it.
  own_ = std::move(tree);
  node_ = own_.get();
}

StorageImpl::StorageImpl(StorageImpl* parent, const NameKey& key, Node* element, DWORD mode)
    : file_(parent->file_), mode_(mode), root_(false), depth_(parent->depth_ + 1), transacted_(mode & STGM_TRANSACTED) {
  parent_ = parent;
  key_ = key;
  // A transacted storage sees its element as it is until it changes it.
  base_ = transacted_ ? element : nullptr;
  // shared_ true means node_ is still the parent's element, and the first change must copy it. A
  // direct storage is never shared and never copies.
  shared_ = transacted_;
  node_ = element;
}

StorageImpl::~StorageImpl() = default;

ULONG StorageImpl::Release() {
  // On the last reference, a direct storage flushes if it changed or was just created. A
  // transacted one that was just created asks its parent to flush, since its element lives in the
  // parent's tree. The flush comes before the root drops its tree, which the write needs.
  if (--refs_) return refs_;
  if (node_ && !transacted_ && (dirty_ || flushOnRelease_)) flushDirect();
  else if (parent_ && flushOnRelease_) parent_->flushDirect();
  revertChildren();
  leaveParent();
  if (root_) {
    own_.reset();
    file_->close();
    // A root with no path (in memory, or a copy not yet written) is never unlinked.
    if (file_->deleteOnRelease && !file_->path.empty()) ::unlink(file_->path.c_str());
  }
  delete this;
  return 0;
}

void StorageImpl::revertChildren() {
  // The map is moved out before the loop, so each child's revertOpen, which empties its own map,
  // cannot change the map being walked.
  auto open = std::move(open_);
  open_.clear();
  for (auto& [key, element] : open) element->revertOpen();
}

// The object stays alive for whoever still holds it, but with node_ null every later call gives
// STG_E_REVERTED. With parent_ null, its Release no longer flushes through the parent.
void StorageImpl::revertOpen() {
  revertChildren();
  node_ = nullptr;
  base_ = nullptr;
  own_.reset();
  parent_ = nullptr;
}

HRESULT StorageImpl::prepareChange() {
  // A direct storage defers to the nearest transacted ancestor, so a change inside a transacted
  // parent makes that parent copy first.
  if (!transacted_) return parent_ ? parent_->prepareChange() : S_OK;
  if (!shared_) return S_OK;
  // The elements as they are stay with this storage, since what is open
  // below points into them; the parent keeps a copy of them.
  try {
    // Afterwards base_ (the parent's node) holds the clone's children, and own_ takes the original
    // children that open sub-elements point into. Only the clone's children are kept; the rest of
    // the clone is dropped.
    std::unique_ptr<Node> copy = base_->clone();
    auto own = std::make_unique<Node>();
    own->name = base_->name;
    own->storage = true;
    own->clsid = base_->clsid;
    own->stateBits = base_->stateBits;
    own->ctime = base_->ctime;
    own->mtime = base_->mtime;
    own->children = std::move(base_->children);
    base_->children = std::move(copy->children);
    own_ = std::move(own);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  // node_ stays private until Commit or Revert hands it back.
  node_ = own_.get();
  shared_ = false;
  return S_OK;
}

bool StorageImpl::canWrite() const { return modeWrites(mode_); }

void StorageImpl::markDirty() {
  // The climb goes through direct storages only. A transacted ancestor is marked dirty itself and
  // stops it.
  dirty_ = true;
  if (!transacted_ && parent_) parent_->markDirty();
}

HRESULT StorageImpl::flushDirect() {
  // A transacted or reverted storage writes nothing here. A direct one passes the request upward,
  // and the root writes only when dirty and while no CopyTo holds writes back.
  if (transacted_ || !node_) return S_OK;
  if (parent_) return parent_->flushDirect();
  if (root_ && dirty_ && file_->holdWrites == 0) return writeFile();
  return S_OK;
}

HRESULT StorageImpl::writeFile() {
  const HRESULT hr = file_->commit(*own_);
  // dirty_ stays set on failure, so a later flush tries the write again.
  if (FAILED(hr)) return hr;
  dirty_ = false;
  return S_OK;
}

HRESULT StorageImpl::changedStructure() {
  // This storage's own mtime is stamped before the change is marked and flushed.
  node_->mtime = fileTimeNow();
  markDirty();
  return flushDirect();
}

HRESULT StorageImpl::createElement(const Name16& name, bool storage, DWORD grfMode, OpenElement** out) {
  if (!node_) return STG_E_REVERTED;
  const NameKey key(name);
  if (const HRESULT hr = checkElementMode(grfMode, storage, true); FAILED(hr)) return hr;
  if (!canWrite() || (modeReads(grfMode) && !modeReads(mode_))) return STG_E_ACCESSDENIED;
  if (storage && depth_ >= kMaxStorageDepth) return STG_E_INVALIDFUNCTION;
  // With STGM_CREATE, an existing element of that name, stream or storage, is replaced, unless it
  // is open here.
  if (node_->find(key)) {
    if (!(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    if (open_.count(key)) return STG_E_ACCESSDENIED;
  }
  // prepareChange comes before the insert because it may switch node_ to a private copy, which is
  // where the element must go.
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  try {
    auto element = std::make_unique<Node>();
    element->name = name;
    element->storage = storage;
    if (storage) element->ctime = element->mtime = fileTimeNow();
    else element->data = std::make_shared<StreamData>();
    Node* added = element.get();
    // The old entry is erased first, because emplace would leave an existing key untouched.
    node_->children.erase(key);
    node_->children.emplace(key, std::move(element));
    OpenElement* object;
    if (storage) object = new StorageImpl(this, key, added, grfMode);
    else object = new StreamImpl(this, key, added, grfMode);
    // Makes the new element's last Release flush even if nothing was written into it, so a new,
    // empty element still reaches the file.
    object->flushOnRelease_ = true;
    open_[key] = object;
    *out = object;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  // The new element is only marked dirty here; it is written by its own release or commit, or by a
  // later flush.
  node_->mtime = fileTimeNow();
  markDirty();
  return S_OK;
}

HRESULT StorageImpl::openElement(const NameKey& key, bool storage, DWORD grfMode, OpenElement** out) {
  if (!node_) return STG_E_REVERTED;
  if (const HRESULT hr = checkElementMode(grfMode, storage, false); FAILED(hr)) return hr;
  Node* element = node_->find(key);
  // A name that exists as the other kind, such as a stream asked for as a storage, is not found.
  if (!element || element->storage != storage) return STG_E_FILENOTFOUND;
  if ((modeWrites(grfMode) && !canWrite()) || (modeReads(grfMode) && !modeReads(mode_))) return STG_E_ACCESSDENIED;
  // Only one object may be open per name, so a second open of the same key is refused.
  if (open_.count(key)) return STG_E_ACCESSDENIED;
  try {
    OpenElement* object;
    if (storage) object = new StorageImpl(this, key, element, grfMode);
    else object = new StreamImpl(this, key, element, grfMode);
    open_[key] = object;
    *out = object;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT StorageImpl::CreateStream(const char* name, DWORD grfMode, DWORD, DWORD, IStream** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  Name16 key;
  if (const HRESULT hr = nameFromCaller(name, &key); FAILED(hr)) return hr;
  OpenElement* object = nullptr;
  const HRESULT hr = createElement(key, false, grfMode, &object);
  if (SUCCEEDED(hr)) *out = static_cast<StreamImpl*>(object);
  return hr;
}

HRESULT StorageImpl::OpenStream(const char* name, void*, DWORD grfMode, DWORD, IStream** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  Name16 key;
  if (const HRESULT hr = nameFromCaller(name, &key); FAILED(hr)) return hr;
  OpenElement* object = nullptr;
  const HRESULT hr = openElement(NameKey(key), false, grfMode, &object);
  if (SUCCEEDED(hr)) *out = static_cast<StreamImpl*>(object);
  return hr;
}

HRESULT StorageImpl::CreateStorage(const char* name, DWORD grfMode, DWORD, DWORD, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  Name16 key;
  if (const HRESULT hr = nameFromCaller(name, &key); FAILED(hr)) return hr;
  OpenElement* object = nullptr;
  const HRESULT hr = createElement(key, true, grfMode, &object);
  if (SUCCEEDED(hr)) *out = static_cast<StorageImpl*>(object);
  return hr;
}

HRESULT StorageImpl::OpenStorage(const char* name, IStorage* priority, DWORD grfMode, void* exclude, DWORD,
                                 IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (priority || exclude) return STG_E_INVALIDPARAMETER;
  Name16 key;
  if (const HRESULT hr = nameFromCaller(name, &key); FAILED(hr)) return hr;
  OpenElement* object = nullptr;
  const HRESULT hr = openElement(NameKey(key), true, grfMode, &object);
  if (SUCCEEDED(hr)) *out = static_cast<StorageImpl*>(object);
  return hr;
}

HRESULT StorageImpl::CopyTo(DWORD ciidExclude, const IID*, const char* const* excludeNames, IStorage* dest) {
  if (!node_) return STG_E_REVERTED;
  if (!dest) return STG_E_INVALIDPOINTER;
  // Excluding by interface id is not supported, and only this module's storages can be the
  // destination.
  if (ciidExclude != 0) return STG_E_INVALIDPARAMETER;
  auto* target = dynamic_cast<StorageImpl*>(dest);
  if (!target) return STG_E_INVALIDPARAMETER;
  if (!modeReads(mode_)) return STG_E_ACCESSDENIED;
  try {
    // A fixed picture of the source, so that copying into one of its own
    // sub-storages ends.
    const std::unique_ptr<Node> source = node_->clone();
    // Direct-mode writes wait until the whole copy is there.
    ++target->file_->holdWrites;
    // holdWrites is lowered before the final flush so that flush can write. A failed copy still
    // flushes what it copied and returns the copy's error.
    const HRESULT hr = copyInto(*source, *target, excludeNames);
    --target->file_->holdWrites;
    const HRESULT flushed = target->flushDirect();
    return FAILED(hr) ? hr : flushed;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

// Class and state bits are copied first. Each stream is recreated with STGM_CREATE and given a
// full copy of the source's bytes. A storage already present as a storage is opened and merged;
// otherwise one is created, replacing a same-named stream.
HRESULT StorageImpl::copyInto(const Node& source, StorageImpl& dest, const char* const* excludeNames) {
  if (HRESULT hr = dest.SetClass(source.clsid); FAILED(hr)) return hr;
  if (HRESULT hr = dest.SetStateBits(source.stateBits, ~DWORD(0)); FAILED(hr)) return hr;
  constexpr DWORD kMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  for (const auto& [key, child] : source.children) {
    bool excluded = false;
    // A name that fails conversion excludes nothing; it does not fail the copy. The list applies
    // only at the top level, since recursion passes null.
    for (const char* const* n = excludeNames; n && *n && !excluded; ++n) {
      Name16 name;
      excluded = SUCCEEDED(nameFromCaller(*n, &name)) && NameKey(name) == key;
    }
    if (excluded) continue;
    OpenElement* object = nullptr;
    if (!child->storage) {
      if (HRESULT hr = dest.createElement(child->name, false, kMode | STGM_CREATE, &object); FAILED(hr)) return hr;
      // The ComPtr releases the new stream at the end of the iteration. That release's flush
      // reaches the root while holdWrites is raised, so nothing is written yet.
      ComPtr<StreamImpl> stream(static_cast<StreamImpl*>(object));
      auto data = std::make_shared<StreamData>();
      data->size = child->data ? child->data->size : 0;
      data->bytes.resize(std::size_t(data->size));
      if (data->size) {
        if (HRESULT hr = child->data->read(0, data->bytes.data(), data->bytes.size()); FAILED(hr)) return hr;
      }
      stream->replaceData(std::move(data));
      continue;
    }
    const Node* existing = dest.node_->find(key);
    HRESULT hr = existing && existing->storage ? dest.openElement(key, true, kMode, &object)
                                               : dest.createElement(child->name, true, kMode | STGM_CREATE, &object);
    if (FAILED(hr)) return hr;
    ComPtr<StorageImpl> sub(static_cast<StorageImpl*>(object));
    if (hr = copyInto(*child, *sub.get(), nullptr); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT StorageImpl::DestroyElement(const char* name) {
  if (!node_) return STG_E_REVERTED;
  Name16 caller;
  if (const HRESULT hr = nameFromCaller(name, &caller); FAILED(hr)) return hr;
  if (!canWrite()) return STG_E_ACCESSDENIED;
  // prepareChange runs before the lookup because it may switch node_ to a private copy, which the
  // iterator must point into.
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  const NameKey key(caller);
  const auto it = node_->children.find(key);
  if (it == node_->children.end()) return STG_E_FILENOTFOUND;
  // An open element is removed from open_ and reverted before its node is freed, so its holder
  // gets STG_E_REVERTED rather than a dangling node.
  if (const auto open = open_.find(key); open != open_.end()) {
    OpenElement* element = open->second;
    open_.erase(open);
    element->revertOpen();
  }
  node_->children.erase(it);
  return changedStructure();
}

HRESULT StorageImpl::RenameElement(const char* oldName, const char* newName) {
  if (!node_) return STG_E_REVERTED;
  Name16 from, to;
  if (const HRESULT hr = nameFromCaller(oldName, &from); FAILED(hr)) return hr;
  if (const HRESULT hr = nameFromCaller(newName, &to); FAILED(hr)) return hr;
  if (!canWrite()) return STG_E_ACCESSDENIED;
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  const NameKey fromKey(from), toKey(to);
  auto it = node_->children.find(fromKey);
  if (it == node_->children.end()) return STG_E_FILENOTFOUND;
  // Renaming to the same name in another case (an equal key) is allowed, and the entry is re-added
  // with the new spelling.
  if (!(fromKey == toKey) && node_->find(toKey)) return STG_E_FILEALREADYEXISTS;
  // An element that is open here cannot be renamed.
  if (open_.count(fromKey)) return STG_E_ACCESSDENIED;
  std::unique_ptr<Node> element = std::move(it->second);
  node_->children.erase(it);
  element->name = to;
  node_->children.emplace(toKey, std::move(element));
  return changedStructure();
}

HRESULT StorageImpl::EnumElements(std::vector<STATSTG>* out) {
  if (!out) return STG_E_INVALIDPOINTER;
  // out is cleared even for a reverted storage. cbSize is 0 for storages and for streams without
  // data.
  out->clear();
  if (!node_) return STG_E_REVERTED;
  for (const auto& [key, child] : node_->children) {
    STATSTG s;
    s.pwcsName = nameToCaller(child->name);
    s.type = child->storage ? STGTY_STORAGE : STGTY_STREAM;
    s.cbSize = child->data ? child->data->size : 0;
    s.ctime = child->ctime;
    s.mtime = child->mtime;
    s.clsid = child->clsid;
    s.grfStateBits = child->stateBits;
    out->push_back(std::move(s));
  }
  return S_OK;
}

HRESULT StorageImpl::SetElementTimes(const char* name, const FILETIME* ctime, const FILETIME*,
                                     const FILETIME* mtime) {
  if (!node_) return STG_E_REVERTED;
  if (!canWrite()) return STG_E_ACCESSDENIED;
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  Node* target = node_;
  // A null name sets this storage's own times. atime is ignored, and a null ctime or mtime leaves
  // that time unchanged.
  if (name) {
    Name16 key;
    if (const HRESULT hr = nameFromCaller(name, &key); FAILED(hr)) return hr;
    target = node_->find(NameKey(key));
    if (!target) return STG_E_FILENOTFOUND;
  }
  if (ctime) target->ctime = *ctime;
  if (mtime) target->mtime = *mtime;
  markDirty();
  return flushDirect();
}

HRESULT StorageImpl::SetClass(REFCLSID clsid) {
  if (!node_) return STG_E_REVERTED;
  if (!canWrite()) return STG_E_ACCESSDENIED;
  // Setting the class it already has returns at once, without copying or writing.
  if (node_->clsid == clsid) return S_OK;
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  node_->clsid = clsid;
  markDirty();
  return flushDirect();
}

HRESULT StorageImpl::SetStateBits(DWORD grfStateBits, DWORD grfMask) {
  if (!node_) return STG_E_REVERTED;
  if (!canWrite()) return STG_E_ACCESSDENIED;
  // Only masked bits change. With stateBits 1010, new bits 0101 and mask 0011, the result is (1010
  // & 1100) | (0101 & 0011) = 1001.
  const DWORD bits = (node_->stateBits & ~grfMask) | (grfStateBits & grfMask);
  if (bits == node_->stateBits) return S_OK;
  if (const HRESULT hr = prepareChange(); FAILED(hr)) return hr;
  node_->stateBits = bits;
  markDirty();
  return flushDirect();
}

// Only a root can be at a path; sub-storages give false.
bool StorageImpl::isFileAt(const char* path) const { return root_ && file_->io()->holds(path); }

HRESULT StorageImpl::Stat(STATSTG* out, DWORD grfStatFlag) {
  if (!out) return STG_E_INVALIDPOINTER;
  if (!node_) return STG_E_REVERTED;
  *out = STATSTG{};
  out->type = STGTY_STORAGE;
  out->grfMode = mode_;
  out->clsid = node_->clsid;
  out->grfStateBits = node_->stateBits;
  out->ctime = node_->ctime;
  out->mtime = node_->mtime;
  if (root_) {
    struct stat st {};
    // A root whose store has a descriptor reports the file's own mtime (as both ctime and mtime)
    // and atime; other roots keep the tree's times. The root's name is the file path, which may be
    // empty.
    if (file_->io()->fd() >= 0 && ::fstat(file_->io()->fd(), &st) == 0) {
      out->mtime = out->ctime = fileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      out->atime = fileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    }
    if (!(grfStatFlag & STATFLAG_NONAME)) out->pwcsName = file_->path;
  } else if (!(grfStatFlag & STATFLAG_NONAME)) {
    out->pwcsName = nameToCaller(node_->name);
  }
  return S_OK;
}

HRESULT StorageImpl::Commit(DWORD grfCommitFlags) {
  if (!node_) return STG_E_REVERTED;
  // Flags above the low four bits are refused, and a storage without write access commits nothing.
  if (grfCommitFlags & ~DWORD(0xF)) return STG_E_INVALIDFLAG;
  if (!canWrite()) return S_OK;
  // A direct root writes its tree, and a direct sub-storage flushes upward. A transacted root
  // writes its own tree whether or not it changed.
  if (!transacted_) return root_ ? writeFile() : flushDirect();
  if (root_) return writeFile();
  if (!shared_) {
    // The elements become the parent's (under the name the parent has), and
    // this storage sees them there from now on: nothing is copied.
    if (const HRESULT hr = parent_->prepareChange(); FAILED(hr)) return hr;
    // Any copy the parent makes keeps the original nodes in the parent's private tree, so base_
    // still points at this storage's element.
    base_->clsid = own_->clsid;
    base_->stateBits = own_->stateBits;
    base_->ctime = own_->ctime;
    base_->mtime = own_->mtime;
    base_->children = std::move(own_->children);
    own_.reset();
    node_ = base_;
    shared_ = true;
  }
  // A storage that is still shared, having made no change, also marks its parent dirty and flushes
  // it.
  dirty_ = false;
  parent_->markDirty();
  return parent_->flushDirect();
}

HRESULT StorageImpl::Revert() {
  if (!node_) return STG_E_REVERTED;
  // Direct storages have nothing to revert. Open elements below are reverted first, since their
  // nodes are about to be dropped.
  if (!transacted_) return S_OK;
  revertChildren();
  if (root_) {
    // The state last committed is the file's.
    std::unique_ptr<Node> tree;
    // The root reloads the committed tree from the file. A sub-storage instead drops its private
    // tree and sees the parent's element again.
    if (const HRESULT hr = file_->reload(&tree); FAILED(hr)) return hr;
    own_ = std::move(tree);
    node_ = own_.get();
  } else {
    own_.reset();
    node_ = base_;
    shared_ = true;
  }
  dirty_ = false;
  return S_OK;
}

}  // namespace tallix::cfb
