// Reading a compound file. Everything the header and the directory claim is
// checked against what the file holds before it is used: every sector of every
// chain must exist and belong to one chain only (which also stops cycles),
// every directory entry must be reached once, storages nest at most
// kMaxStorageDepth deep. Nothing is allocated beyond what the file's size allows.
#include "platform/storage/CompoundFile.h"

#include "platform/storage/CfbFormat.h"
#include "platform/storage/ShareLocks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

namespace tallix::cfb {
namespace {

// Passed to chain() as the count to mean "follow the chain to its end mark" instead of taking a
// fixed number of sectors.
constexpr std::uint64_t kUntilEnd = ~std::uint64_t(0);

// Thrown when the file's structures contradict each other or the file's size; load() returns it as
// STG_E_DOCFILECORRUPT.
struct Corrupt {};
struct ReadFault {};

// Holds everything one load works out from the file; load() must call readHeader before readTree,
// which needs the directory, mini FAT and container chain that readHeader sets.
class Reader {
 public:
  Reader(FileIo& io, bool loadAll) : io_(io), loadAll_(loadAll) {}

  void readHeader(std::uint64_t fileSize) {
    std::uint8_t h[kHeaderBytes] = {};
    const std::size_t got = std::size_t(std::min<std::uint64_t>(fileSize, kHeaderBytes));
    if (!io_.readAt(0, h, got)) throw ReadFault{};
    // Compares only as many bytes as the file has. A file whose first bytes differ from the
    // signature is not compound at all, but one that matches and is shorter than a header is
    // corrupt.
    if (std::memcmp(h, kSignature, std::min<std::size_t>(got, sizeof kSignature)) != 0) throw NotCompound{};
    if (got < kHeaderBytes) throw Corrupt{};
    const unsigned major = le16(h + kHdrMajorVersion), shiftField = le16(h + kHdrSectorShift);
    // Only two combinations are accepted: version 3 with 512-byte sectors and version 4 with
    // 4096-byte sectors.
    if (!((major == 3 && shiftField == 9) || (major == 4 && shiftField == 12))) throw Corrupt{};
    if (le16(h + kHdrByteOrder) != 0xFFFE || le16(h + kHdrMiniSectorShift) != kMiniShift ||
        le32(h + kHdrMiniStreamCutoff) != kMiniStreamCutoff)
      throw Corrupt{};
    shift = shiftField;
    sectorSize = std::uint64_t(1) << shift;
    if (fileSize < sectorSize) throw Corrupt{};
    // The header takes the first sector-sized slot, and only whole sectors after it count. For
    // example, a 2,600-byte version 3 file gives (2600 - 512) >> 9 = 4 sectors, and its last 40
    // bytes are ignored.
    sectorCount = std::uint32_t(std::min<std::uint64_t>((fileSize - sectorSize) >> shift, kMaxRegularSector));
    claimed_.assign(sectorCount, 0);
    signature = le32(h + kHdrTransactionSignature);

    // The FAT must be read before any chain() call, since chains follow it; it also claims its own
    // sectors first.
    readFat(h);
    dirChain = chain(le32(h + kHdrFirstDirSector), kUntilEnd);
    readDirectory();
    // The root must be entry 0, so a directory too short to hold one is rejected before entry(0)
    // is read.
    if (entryCount_ == 0 || entry(0)[kEntType] != kTypeRoot) throw Corrupt{};
    const std::uint8_t* root = entry(0);
    rootSize_ = streamSize(root);
    // The root's size fixes the container chain's exact length, which is also the mini stream's
    // length.
    containerChain = chain(le32(root + kEntStart), sectorsFor(rootSize_, shift));
    // Small streams are read from the file when asked for, unless the file
    // is read whole.
    if (loadAll_) miniStream_ = readChain(containerChain);
    // One flag per mini sector of the root's size. For example, 1,000 bytes with a shift of 6
    // gives 15 full sectors plus 1 partial, so 16 flags.
    miniClaimed_.assign(std::size_t(sectorsFor(rootSize_, kMiniShift)), 0);
    miniFatChain = chain(le32(h + kHdrFirstMiniFatSector), kUntilEnd);
    const Buffer miniFatBytes = readChain(miniFatChain);
    // Any trailing bytes short of a whole 4-byte entry are dropped.
    miniFat.resize(miniFatBytes.size / 4);
    for (std::size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = le32(miniFatBytes.data.get() + 4 * i);
  }

  std::unique_ptr<Node> readTree(const std::function<std::shared_ptr<FileExtent>(std::vector<std::uint32_t>)>& makeExtent) {
    auto root = std::make_unique<Node>();
    fillEntry(entry(0), root.get());
    root->storage = true;
    // Entry 0 is marked up front, so a sibling or child link pointing back at the root is
    // rejected.
    std::vector<std::uint8_t> visited(entryCount_, 0);
    visited[0] = 1;
    struct Pending {
      std::uint32_t sid;
      Node* parent;
      unsigned depth;
    };
    // Each item is a child-tree root still to be walked, together with its parent node and nesting
    // depth. The root's own children are at depth 1.
    std::vector<Pending> storages{{le32(entry(0) + kEntChild), root.get(), 1}};
    std::vector<std::uint32_t> siblings;
    while (!storages.empty()) {
      const Pending p = storages.back();
      storages.pop_back();
      // A storage with no children has kNoStream as its child.
      if (p.sid == kNoStream) continue;
      siblings.assign(1, p.sid);
      while (!siblings.empty()) {
        const std::uint32_t sid = siblings.back();
        siblings.pop_back();
        // Each entry may be reached only once across the whole tree. This also rejects cycles
        // among left, right and child links.
        if (sid >= entryCount_ || visited[sid]) throw Corrupt{};
        visited[sid] = 1;
        const std::uint8_t* e = entry(sid);
        for (std::size_t field : {kEntLeft, kEntRight})
          if (le32(e + field) != kNoStream) siblings.push_back(le32(e + field));
        auto node = std::make_unique<Node>();
        fillEntry(e, node.get());
        Node* added = node.get();
        // Two siblings whose names compare equal as NameKey make the file corrupt.
        if (!p.parent->children.emplace(NameKey(node->name), std::move(node)).second) throw Corrupt{};
        if (e[kEntType] == kTypeStorage) {
          added->storage = true;
          // A storage at depth kMaxStorageDepth is still accepted, but any storage nested inside
          // it fails here.
          if (p.depth > kMaxStorageDepth) throw Corrupt{};
          storages.push_back({le32(e + kEntChild), added, p.depth + 1});
        } else if (e[kEntType] == kTypeStream) {
          added->data = readStream(e, makeExtent);
        } else {
          // Reachable entries must be storages or streams; a second root or an unused entry is
          // rejected.
          throw Corrupt{};
        }
      }
    }
    return root;
  }

  struct NotCompound {};

  unsigned shift = 9;
  std::uint64_t sectorSize = 512;
  std::uint32_t sectorCount = 0;
  std::uint32_t signature = 0;
  std::vector<std::uint32_t> committedSectors;
  const std::uint64_t generation = newGeneration();
  std::vector<std::uint32_t> miniFat, containerChain, miniFatChain, dirChain;

 private:
  static std::uint64_t sectorsFor(std::uint64_t bytes, unsigned s) {
    // Rounds up to whole sectors. For example, 1,000 bytes at shift 9 gives 1 + 1 = 2, and 1,024
    // bytes gives exactly 2.
    return (bytes >> s) + ((bytes & ((std::uint64_t(1) << s) - 1)) ? 1 : 0);
  }

  std::uint64_t streamSize(const std::uint8_t* e) const {
    const std::uint64_t size = le64(e + kEntSize);
    // Version 3 keeps 32 bits; some writers leave garbage in the high half.
    return shift == 9 ? (size & 0xFFFFFFFFu) : size;
  }

  // Every chain's sectors (DIFAT, FAT, directory, mini FAT, container and large streams) are
  // claimed in this one table. A sector used twice, or one past the file's end, is therefore
  // rejected.
  void claim(std::uint32_t sector) {
    if (sector >= sectorCount || claimed_[sector]) throw Corrupt{};
    claimed_[sector] = 1;
  }

  // Sector numbers start after the header slot. For example, at shift 9, sector 3 is at 512 + 1536
  // = 2048.
  std::uint64_t sectorOffset(std::uint32_t sector) const { return sectorSize + (std::uint64_t(sector) << shift); }

  void readSector(std::uint32_t sector, std::uint8_t* out) {
    if (!io_.readAt(sectorOffset(sector), out, std::size_t(sectorSize))) throw ReadFault{};
  }

  void readFat(const std::uint8_t* h) {
    const std::uint32_t fatCount = le32(h + kHdrFatSectorCount);
    // Bounds the table's size by the file's size before fat_ is allocated.
    if (fatCount > sectorCount) throw Corrupt{};
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < std::min<std::size_t>(fatCount, kHeaderDifatEntries); ++i)
      fatSectors.push_back(le32(h + kHdrDifat + 4 * i));
    const std::size_t perSector = std::size_t(sectorSize / 4);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(sectorSize));
    std::uint32_t next = le32(h + kHdrFirstDifatSector);
    // After the header's entries, the list continues in DIFAT sectors. Each holds perSector - 1
    // entries, followed by a link to the next DIFAT sector. A repeated link fails in claim(),
    // which ends any loop.
    while (fatSectors.size() < fatCount) {
      claim(next);
      committedSectors.push_back(next);
      readSector(next, buf.data());
      for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(le32(buf.data() + 4 * i));
      next = le32(buf.data() + 4 * (perSector - 1));
    }
    // For example, 3 FAT sectors at shift 9 give 3 * 128 = 384 entries.
    fat_.resize(std::size_t(fatCount) * perSector);
    for (std::uint32_t s : fatSectors) {
      claim(s);
      committedSectors.push_back(s);
    }
    // Neighbouring sectors of the table are read at once.
    const Buffer table = readChain(fatSectors);
    for (std::size_t i = 0; i < fat_.size(); ++i) fat_[i] = le32(table.data.get() + 4 * i);
  }

  // The sectors of a chain: `needed` of them, or all up to the end mark.
  std::vector<std::uint32_t> chain(std::uint32_t start, std::uint64_t needed) {
    std::vector<std::uint32_t> sectors;
    // An empty chain is allowed only when the count is unbounded and the start is the end mark.
    if (needed == 0 || (needed == kUntilEnd && start == kEndOfChain)) return sectors;
    std::uint32_t s = start;
    for (;;) {
      claim(s);
      sectors.push_back(s);
      committedSectors.push_back(s);
      // A chain read for a fixed count stops here, so its last FAT entry is not read.
      if (sectors.size() == needed) break;
      if (s >= fat_.size()) throw Corrupt{};
      s = fat_[s];
      if (s == kEndOfChain) {
        if (needed == kUntilEnd) break;
        throw Corrupt{};  // shorter than its stream
      }
    }
    return sectors;
  }

  // Bytes as read: not set to zero first.
  struct Buffer {
    std::shared_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
  };

  // The directory is read where the store holds it in memory (a large
  // document's directory is megabytes), else copied.
  void readDirectory() {
    dirSectors_.assign(dirChain.size(), nullptr);
    bool seen = true;
    // Either every directory sector is viewed in place or all of them are copied.
    for (std::size_t i = 0; i < dirChain.size() && seen; ++i)
      seen = (dirSectors_[i] = io_.view(sectorOffset(dirChain[i]), std::size_t(sectorSize))) != nullptr;
    if (!seen) {
      directoryCopy_ = readChain(dirChain);
      for (std::size_t i = 0; i < dirChain.size(); ++i) dirSectors_[i] = directoryCopy_.data.get() + (i << shift);
    }
    // For example, 2 sectors of 4096 bytes with the format's 128-byte entries gives 64 entries.
    entryCount_ = std::uint32_t((std::uint64_t(dirChain.size()) << shift) / kDirEntryBytes);
  }

  // Callers must keep sid below entryCount_, since nothing is checked here.
  const std::uint8_t* entry(std::uint32_t sid) const {
    const std::size_t perSector = std::size_t(sectorSize / kDirEntryBytes);
    return dirSectors_[sid / perSector] + std::size_t(sid % perSector) * kDirEntryBytes;
  }

  Buffer readChain(const std::vector<std::uint32_t>& sectors) {
    Buffer out;
    // The size is always a whole number of sectors, so a chain's buffer may run past its stream's
    // end.
    out.size = sectors.size() << shift;
    out.data = std::make_shared_for_overwrite<std::uint8_t[]>(out.size);
    FileExtent extent;
    extent.shift = shift;
    extent.headerSize = sectorSize;
    extent.sectors = sectors;
    // The extent reads neighbouring sectors at once; it needs the store only
    // for the call.
    extent.io = std::shared_ptr<FileIo>(&io_, [](FileIo*) {});
    // A failed read throws, so no caller ever sees a partly filled buffer.
    if (FAILED(extent.read(0, out.data.get(), out.size))) throw ReadFault{};
    return out;
  }

  void fillEntry(const std::uint8_t* e, Node* node) const {
    const std::uint16_t nameBytes = le16(e + kEntNameLength);
    // The name field holds 64 bytes, which is 32 UTF-16 units. Reading stops at the first zero
    // unit, and an empty name is rejected.
    if (nameBytes > 64) throw Corrupt{};
    for (std::size_t i = 0; i < nameBytes / 2u; ++i) {
      const char16_t c = le16(e + kEntName + 2 * i);
      if (c == 0) break;
      node->name.push_back(c);
    }
    if (node->name.empty() || node->name.size() > kMaxNameLength) throw Corrupt{};
    node->clsid = readClsid(e + kEntClsid);
    node->stateBits = le32(e + kEntStateBits);
    node->ctime = FILETIME{le32(e + kEntCreated), le32(e + kEntCreated + 4)};
    node->mtime = FILETIME{le32(e + kEntModified), le32(e + kEntModified + 4)};
  }

  std::shared_ptr<StreamData> readStream(
      const std::uint8_t* e, const std::function<std::shared_ptr<FileExtent>(std::vector<std::uint32_t>)>& makeExtent) {
    auto data = std::make_shared<StreamData>();
    data->size = streamSize(e);
    // An empty stream claims no sectors, and its start field is not read.
    if (data->size == 0) return data;
    const std::uint32_t start = le32(e + kEntStart);
    // Streams at or above the cutoff live in regular sectors, with a chain just long enough for
    // their size.
    if (data->size >= kMiniStreamCutoff) {
      data->extent = makeExtent(chain(start, sectorsFor(data->size, shift)));
      data->extent->headerSize = sectorSize;
      data->extent->shift = shift;
      // When the whole file is loaded, each large stream's bytes are read now.
      if (loadAll_ && FAILED(data->load())) throw ReadFault{};
      return data;
    }
    // Records the load that miniStart and miniCount refer to; forgetState() later gives the file a
    // new generation.
    data->miniGeneration = generation;
    data->miniStart = start;
    data->miniCount = std::uint32_t(sectorsFor(data->size, kMiniShift));
    const std::size_t size = std::size_t(data->size);
    bool inOneRun = true;
    std::uint32_t s = start;
    // Walks the mini FAT once per mini sector, claiming each one. The run stays unbroken while
    // each link is its own number plus one; for example, 5 → 6 → 7 for a 150-byte stream.
    for (std::size_t done = 0; done < size; done += kMiniSectorSize) {
      if (done > 0) {
        if (s >= miniFat.size()) throw Corrupt{};
        inOneRun = inOneRun && miniFat[s] == s + 1;
        s = miniFat[s];
      }
      if (s >= miniClaimed_.size() || miniClaimed_[s]) throw Corrupt{};
      miniClaimed_[s] = 1;
    }
    // For example, a start of 5 with 64-byte mini sectors gives byte 320 of the mini stream.
    const std::uint64_t offset = std::uint64_t(start) * kMiniSectorSize;
    if (inOneRun && !loadAll_) {
      // Read from the file when asked for, where the mini stream holds it.
      if (!miniExtent_) {
        // One extent over the container chain, made once and shared by every lazily read small
        // stream.
        miniExtent_ = makeExtent(containerChain);
        miniExtent_->headerSize = sectorSize;
        miniExtent_->shift = shift;
      }
      data->extent = miniExtent_;
      data->extentOffset = offset;
      return data;
    }
    // A scattered stream makes the whole mini stream read, even when the file is not loaded whole.
    if (!miniStream_.data) miniStream_ = readChain(containerChain);
    if (inOneRun) {
      // Its bytes follow one another in the mini stream read whole: viewed there.
      data->view = std::shared_ptr<const std::uint8_t>(miniStream_.data, miniStream_.data.get() + offset);
      return data;
    }
    data->bytes.resize(size);
    s = start;
    for (std::size_t done = 0; done < size; done += kMiniSectorSize) {
      // The links were already checked and claimed by the first walk.
      if (done > 0) s = miniFat[s];
      // The last piece may be partial. For example, 150 bytes is copied as 64, 64 and then 22.
      const std::size_t take = std::min<std::size_t>(kMiniSectorSize, size - done);
      std::memcpy(data->bytes.data() + done, miniStream_.data.get() + std::size_t(s) * kMiniSectorSize, take);
    }
    return data;
  }

  FileIo& io_;
  bool loadAll_;
  std::vector<std::uint8_t> claimed_;
  std::vector<std::uint32_t> fat_;
  // Each directory sector where it is read: in the store's own memory, or
  // in directoryCopy_.
  std::vector<const std::uint8_t*> dirSectors_;
  Buffer directoryCopy_;
  std::uint32_t entryCount_ = 0;
  std::uint64_t rootSize_ = 0;
  Buffer miniStream_;  // read only where needed
  std::shared_ptr<FileExtent> miniExtent_;
  std::vector<std::uint8_t> miniClaimed_;
};

}  // namespace

// Data1 to Data3 are little-endian, and Data4's 8 bytes are copied as they stand.
CLSID readClsid(const std::uint8_t* p) {
  CLSID id;
  id.Data1 = le32(p);
  id.Data2 = le16(p + 4);
  id.Data3 = le16(p + 6);
  std::memcpy(id.Data4, p + 8, 8);
  return id;
}

void writeClsid(std::uint8_t* p, const CLSID& id) {
  put32(p, id.Data1);
  put16(p + 4, id.Data2);
  put16(p + 6, id.Data3);
  std::memcpy(p + 8, id.Data4, 8);
}

// Numbers are process-wide and increase with each call; the first one returned is 1.
std::uint64_t newGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

CompoundFile::CompoundFile(std::shared_ptr<FileIo> io) : io_(std::move(io)) {}

// Drops the mini layout and chain lists, and takes a fresh generation so data stamped with the old
// one is told apart.
void CompoundFile::forgetState() {
  generation_ = newGeneration();
  miniFat_.clear();
  containerChain_.clear();
  miniFatChain_.clear();
  dirChain_.clear();
}

CompoundFile::~CompoundFile() = default;

void CompoundFile::close() {
  if (io_) io_->close();
}

std::shared_ptr<FileExtent> CompoundFile::makeExtent(std::vector<std::uint32_t> sectors) {
  auto extent = std::make_shared<FileExtent>();
  extent->io = io_;
  extent->shift = shift_;
  // The header slot is one sector long.
  extent->headerSize = std::uint64_t(1) << shift_;
  extent->sectors = std::move(sectors);
  extents_.push_back(extent);
  return extent;
}

HRESULT CompoundFile::load(bool loadAll, std::unique_ptr<Node>* root) {
  const std::uint64_t size = io_->size();
  // An empty file is corrupt, and nothing is read from it.
  if (size == 0) return STG_E_DOCFILECORRUPT;
  CommitLock lock(loadAll ? io_->fd() : -1, false);
  try {
    Reader reader(*io_, loadAll);
    reader.readHeader(size);
    // Set before readTree, so makeExtent builds extents with this file's sector shift.
    shift_ = reader.shift;
    auto tree = reader.readTree([this](std::vector<std::uint32_t> s) { return makeExtent(std::move(s)); });
    // Results reach the members only after the whole tree was read. A throw leaves the chains,
    // mini FAT and signature as they were.
    committedSectors_ = std::move(reader.committedSectors);
    signature_ = reader.signature;
    generation_ = reader.generation;
    miniFat_ = std::move(reader.miniFat);
    containerChain_ = std::move(reader.containerChain);
    miniFatChain_ = std::move(reader.miniFatChain);
    dirChain_ = std::move(reader.dirChain);
    *root = std::move(tree);
    return S_OK;
  } catch (const Reader::NotCompound&) {
    // The file is readable but not a compound file.
    return STG_E_FILEALREADYEXISTS;
  } catch (const Corrupt&) {
    return STG_E_DOCFILECORRUPT;
  } catch (const ReadFault&) {
    return STG_E_READFAULT;
  } catch (const std::bad_alloc&) {
    // Vectors are sized from counts in the file, so an oversized request surfaces as a memory
    // error.
    return STG_E_INSUFFICIENTMEMORY;
  } catch (const std::length_error&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT CompoundFile::reload(std::unique_ptr<Node>* root) {
  std::vector<std::uint32_t> earlier = committedSectors_;
  const HRESULT hr = load(loadAll, root);
  // The sectors of the layout read before are kept, appended after the new list.
  committedSectors_.insert(committedSectors_.end(), earlier.begin(), earlier.end());
  return hr;
}

HRESULT CompoundFile::create(std::unique_ptr<Node>* root) {
  // A truncate error is mapped as follows: ENOSPC becomes STG_E_MEDIUMFULL, and anything else
  // becomes STG_E_WRITEFAULT.
  if (const int e = io_->truncate(0)) return e == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
  // A new file uses version 3's 512-byte sectors.
  shift_ = 9;
  committedSectors_.clear();
  extents_.clear();
  forgetState();
  auto tree = std::make_unique<Node>();
  tree->storage = true;
  tree->name = u"Root Entry";
  // The caller receives the root only once commit has written it.
  if (const HRESULT hr = commit(*tree); FAILED(hr)) return hr;
  *root = std::move(tree);
  return S_OK;
}

}  // namespace tallix::cfb
