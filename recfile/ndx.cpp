#include "recfile/ndx.h"

#include <cstring>

#include "recfile/keyedfailure.h"
#include "recfile/keyedlayout.h"
#include "recfile/le.h"

namespace krv::recfile {

namespace {

constexpr std::size_t kPage = PageCache::kPageSize;
constexpr int kPageRoom = static_cast<int>(kPage) - 4;  // bytes for entries after the key count
constexpr std::uint8_t kLeafChecked = 1;
constexpr std::uint8_t kNodeChecked = 2;
constexpr std::uint32_t kMaxPages = 0xFFFFFFF0u;

int entrySizeFor(int keyLength) {
  return (keyLength + 8 + 3) / 4 * 4;
}

int countOf(const unsigned char* p) {
  return static_cast<int>(getLE32(p));
}
void setCount(unsigned char* p, int k) {
  putLE32(p, static_cast<std::uint32_t>(k));
}

// Where a full page of n entries splits, given the place `at` of the entry
// just put in: the number of entries the old page keeps. Keys added in
// ascending order (at the end, or as a run in the second half) leave the old
// page full and go on in the new one, so that a library loaded mostly in key
// order fills its pages; anything else halves the page.
int splitPoint(int n, int at, bool run) {
  if (at == n - 1) return n - 1;
  if (run && at + 1 >= n / 2) return at + 1;
  return n / 2;
}

}  // namespace

void NdxFile::setEntry(unsigned char* p, int i, std::uint32_t child, std::uint32_t recno,
                       std::string_view key) const {
  unsigned char* e = entry(p, i);
  putLE32(e, child);
  putLE32(e + 4, recno);
  std::memset(e + 8, 0, static_cast<std::size_t>(header_.entrySize - 8));
  std::size_t n = key.size() < static_cast<std::size_t>(header_.keyLength)
                      ? key.size()
                      : static_cast<std::size_t>(header_.keyLength);
  if (n > 0) std::memcpy(e + 8, key.data(), n);
}

int NdxFile::createEmpty(const std::string& path, int keyLength, std::string_view expression) {
  unsigned char buf[2 * kPage] = {};
  int group = entrySizeFor(keyLength);
  putLE32(buf + 0, 1);  // root: the empty leaf of page 1
  putLE32(buf + 4, 2);  // pages: the header and that leaf
  putLE16(buf + 12, static_cast<std::uint16_t>(keyLength));
  putLE16(buf + 14, static_cast<std::uint16_t>(kPageRoom / group));
  putLE16(buf + 16, 0);  // character key
  putLE16(buf + 18, static_cast<std::uint16_t>(group));
  std::memcpy(buf + 24, expression.data(), expression.size() < 100 ? expression.size() : 100);
  PosixFile file;
  if (file.createEmpty(path) != 0) return keyedfail::kCreateIndex;
  if (file.writeAt(0, buf, sizeof buf) != 0) return keyedfail::kCreateIndex;
  if (file.close() != 0) return keyedfail::kCreateIndex;
  return 0;
}

int NdxFile::open(const std::string& path, bool& writable) {
  close();
  int err = file_.openExisting(path, writable);
  if (err != 0 && writable && writeRefused(err)) {
    writable = false;
    err = file_.openExisting(path, false);
  }
  if (err != 0) return keyedfail::kOpenIndex;
  writable_ = writable;
  auto fail = [&](int failure) {
    file_.close();
    cache_.reset();
    height_ = 0;
    return failure;
  };

  std::uint64_t size = 0;
  if (file_.size(size) != 0) return fail(keyedfail::kReadFailed);
  NdxHeader h;
  std::size_t got = 0;
  if (file_.readAt(0, h.raw.data(), kPage, got) != 0) return fail(keyedfail::kReadFailed);
  if (got < kPage) return fail(keyedfail::kNotIndex);
  const unsigned char* r = h.raw.data();
  h.root = getLE32(r + 0);
  h.pageCount = getLE32(r + 4);
  h.keyLength = getLE16(r + 12);
  h.maxKeys = getLE16(r + 14);
  h.keyType = getLE16(r + 16);
  h.entrySize = getLE16(r + 18);
  h.unique = r[23];
  if (h.keyLength < 1 || h.keyLength > kMaxKeyLength) return fail(keyedfail::kNotIndex);
  if (h.entrySize != entrySizeFor(h.keyLength)) return fail(keyedfail::kNotIndex);
  // A node must hold at least two keys so that splitting it leaves a key on
  // each side.
  if (h.maxKeys < 3 || h.maxKeys > kPageRoom / h.entrySize) return fail(keyedfail::kNotIndex);
  if (h.pageCount < 2 || h.pageCount > kMaxPages || h.root < 1 || h.root >= h.pageCount)
    return fail(keyedfail::kNotIndex);
  const unsigned char* text = r + 24;
  const void* end = std::memchr(text, 0, kPage - 24);
  if (!end) return fail(keyedfail::kNotIndex);
  h.expression.assign(reinterpret_cast<const char*>(text),
                      static_cast<std::size_t>(static_cast<const unsigned char*>(end) - text));
  if (size < std::uint64_t(h.pageCount) * kPage) return fail(keyedfail::kIndexDamaged);
  header_ = h;
  headerDirty_ = false;
  lastSplit_ = {};
  cache_.reset();
  cache_.attach(&file_);

  // The depth of the tree, down the first entries: every later walk expects
  // its leaves exactly there.
  height_ = 0;
  std::uint32_t page = header_.root;
  for (;;) {
    if (height_ == kMaxDepth) return fail(keyedfail::kIndexDamaged);
    if (page == 0 || page >= header_.pageCount) return fail(keyedfail::kIndexDamaged);
    Frame* f = cache_.get(page, err);
    if (!f) return fail(err > 0 ? keyedfail::kReadFailed : keyedfail::kIndexDamaged);
    bool leaf = countOf(f->bytes.data()) == 0 || getLE32(entry(f->bytes.data(), 0)) == 0;
    std::uint32_t child = getLE32(entry(f->bytes.data(), 0));
    if (int e = node(page, leaf, f)) return fail(e);
    ++height_;
    if (leaf) break;
    page = child;
  }
  return 0;
}

int NdxFile::node(std::uint32_t page, bool leaf, Frame*& f) {
  if (page == 0 || page >= header_.pageCount) return keyedfail::kIndexDamaged;
  int err = 0;
  f = cache_.get(page, err);
  if (!f) return err > 0 ? keyedfail::kReadFailed : keyedfail::kIndexDamaged;
  std::uint8_t want = leaf ? kLeafChecked : kNodeChecked;
  if (f->checked == want) return 0;
  // A page met once as a leaf and once as a node, or bytes out of bounds.
  if (f->checked != 0 || !checkNode(f->bytes.data(), leaf)) return keyedfail::kIndexDamaged;
  f->checked = want;
  return 0;
}

bool NdxFile::checkNode(const unsigned char* p, bool leaf) const {
  std::uint32_t k = getLE32(p);
  std::uint32_t room = static_cast<std::uint32_t>(kPageRoom / header_.entrySize);
  if (leaf) {
    if (k > room) return false;
    for (int i = 0; i < static_cast<int>(k); ++i)
      if (getLE32(entry(p, i)) != 0 || getLE32(entry(p, i) + 4) == 0) return false;
    return true;
  }
  if (k < 1 || k + 1 > room) return false;
  for (int i = 0; i <= static_cast<int>(k); ++i) {
    std::uint32_t c = getLE32(entry(p, i));
    if (c == 0 || c >= header_.pageCount) return false;
  }
  return true;
}

int NdxFile::bound(const unsigned char* p, int k, std::string_view key, bool after) const {
  int lo = 0, hi = k;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    int c = keyOf(p, mid).compare(key);
    if (after ? c <= 0 : c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int NdxFile::allocate(std::uint32_t& page, Frame*& f) {
  if (!writable_) return keyedfail::kReadOnly;
  if (header_.pageCount >= kMaxPages) return keyedfail::kWriteFailed;
  int err = 0;
  f = cache_.fresh(header_.pageCount, err);
  if (!f) return keyedfail::kWriteFailed;
  page = header_.pageCount++;
  headerDirty_ = true;
  return 0;
}

// ---- Finding ----

int NdxFile::seek(std::string_view key, Cursor& c) {
  c = Cursor{};
  c.budget = std::int64_t(header_.pageCount) + kMaxDepth;
  if (!file_.isOpen()) return keyedfail::kNotOpen;
  std::uint32_t page = header_.root;
  for (int level = 0; level < height_; ++level) {
    bool leaf = level == height_ - 1;
    Frame* f = nullptr;
    ++visits_;
    if (int e = node(page, leaf, f)) return e;
    for (int s = 0; s < level; ++s)
      if (c.path.step[s].page == page) return keyedfail::kIndexDamaged;
    const unsigned char* p = f->bytes.data();
    int i = bound(p, countOf(p), key, false);
    c.path.step[level] = Step{page, i};
    c.path.depth = level + 1;
    if (!leaf) page = getLE32(entry(p, i));
  }
  return settle(c);
}

int NdxFile::next(Cursor& c) {
  if (c.atEnd || c.path.depth == 0) return 0;
  ++c.path.step[c.path.depth - 1].index;
  return settle(c);
}

// Puts the cursor on a real entry: when its leaf has run out, on the first
// entry of the next leaf in key order, found by backing up through the
// pages above and going down again (the pages have no sibling links).
int NdxFile::settle(Cursor& c) {
  const int h = c.path.depth;
  if (h < 1) return keyedfail::kNotOpen;
  for (;;) {
    Step& ls = c.path.step[h - 1];
    Frame* f = nullptr;
    if (int e = node(ls.page, true, f)) return e;
    const unsigned char* p = f->bytes.data();
    if (ls.index < countOf(p)) {
      c.atEnd = false;
      c.key.assign(keyOf(p, ls.index));
      c.recno = getLE32(entry(p, ls.index) + 4);
      return 0;
    }
    Path saved = c.path;
    int level = h - 2;
    for (; level >= 0; --level) {
      Step& st = c.path.step[level];
      if (int e = node(st.page, false, f)) return e;
      if (st.index < countOf(f->bytes.data())) {
        ++st.index;
        break;
      }
    }
    if (level < 0) {
      c.path = saved;
      c.atEnd = true;
      c.key.clear();
      c.recno = 0;
      return 0;
    }
    for (int l = level + 1; l < h; ++l) {
      if (--c.budget < 0) return keyedfail::kIndexDamaged;
      const Step& up = c.path.step[l - 1];
      if (int e = node(up.page, false, f)) return e;
      std::uint32_t child = getLE32(entry(f->bytes.data(), up.index));
      ++visits_;
      if (int e = node(child, l == h - 1, f)) return e;
      for (int s = 0; s < l; ++s)
        if (c.path.step[s].page == child) return keyedfail::kIndexDamaged;
      c.path.step[l] = Step{child, 0};
    }
  }
}

// ---- Inserting ----

int NdxFile::insertLast(std::string_view key, std::uint32_t recno) {
  if (!file_.isOpen()) return keyedfail::kNotOpen;
  Path path;
  std::uint32_t page = header_.root;
  for (int level = 0; level < height_; ++level) {
    bool leaf = level == height_ - 1;
    Frame* f = nullptr;
    if (int e = node(page, leaf, f)) return e;
    for (int s = 0; s < level; ++s)
      if (path.step[s].page == page) return keyedfail::kIndexDamaged;
    const unsigned char* p = f->bytes.data();
    int i = bound(p, countOf(p), key, true);
    path.step[level] = Step{page, i};
    path.depth = level + 1;
    if (!leaf) page = getLE32(entry(p, i));
  }
  return insertAt(path, key, recno);
}

int NdxFile::insertOrdered(std::string_view key, std::uint32_t recno) {
  Cursor c;
  if (int e = seek(key, c)) return e;
  while (!c.atEnd && c.key == key && c.recno < recno)
    if (int e = next(c)) return e;
  return insertAt(c.path, key, recno);
}

int NdxFile::insertAt(Path& path, std::string_view key, std::uint32_t recno) {
  if (!writable_) return keyedfail::kReadOnly;
  const int h = path.depth;
  if (h < 1) return keyedfail::kNotOpen;
  Step& ls = path.step[h - 1];
  Frame* f = nullptr;
  if (int e = node(ls.page, true, f)) return e;
  Buffer b{};
  std::memcpy(b.data(), f->bytes.data(), kPage);
  int n = countOf(b.data());
  int j = ls.index;
  if (j < 0 || j > n) return keyedfail::kIndexDamaged;
  std::memmove(entry(b.data(), j + 1), entry(b.data(), j),
               static_cast<std::size_t>((n - j) * header_.entrySize));
  setEntry(b.data(), j, 0, recno, key);
  setCount(b.data(), n + 1);
  // A new largest key of the leaf is the new largest key of the subtrees
  // above it, up to the first one it is not the last of.
  if (j == n)
    if (int e = setMax(path, h - 1, key)) return e;
  // The entry goes right after the record added before it: part of a run.
  bool run = j > 0 && getLE32(entry(b.data(), j - 1) + 4) + 1 == recno;
  return storeLeaf(path, b, j, run);
}

int NdxFile::setMax(const Path& path, int fromLevel, std::string_view key) {
  for (int level = fromLevel - 1; level >= 0; --level) {
    const Step& st = path.step[level];
    Frame* f = nullptr;
    if (int e = node(st.page, false, f)) return e;
    int k = countOf(f->bytes.data());
    if (st.index < 0 || st.index > k) return keyedfail::kIndexDamaged;
    if (st.index < k) {
      unsigned char* e = entry(f->bytes.data(), st.index);
      std::uint32_t child = getLE32(e);
      setEntry(f->bytes.data(), st.index, child, 0, key);
      f->dirty = true;
      return 0;
    }
  }
  return 0;
}

// Writes a leaf back, splitting it in two when it holds one entry too many.
int NdxFile::storeLeaf(Path& path, Buffer& b, int at, bool run) {
  const int h = path.depth;
  std::uint32_t page = path.step[h - 1].page;
  const int n = countOf(b.data());
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  Frame* f = nullptr;
  if (n <= header_.maxKeys) {
    if (int e = node(page, true, f)) return e;
    std::memcpy(f->bytes.data(), b.data(), kPage);
    f->dirty = true;
    return 0;
  }
  int s = splitPoint(n, at, run);  // entries kept on the old page
  std::string leftMax(keyOf(b.data(), s - 1));
  std::uint32_t right = 0;
  if (int e = allocate(right, f)) return e;
  setCount(f->bytes.data(), n - s);
  std::memcpy(entry(f->bytes.data(), 0), entry(b.data(), s), std::size_t(n - s) * group);
  f->checked = kLeafChecked;
  if (int e = node(page, true, f)) return e;
  f->bytes.fill(0);
  setCount(f->bytes.data(), s);
  std::memcpy(entry(f->bytes.data(), 0), entry(b.data(), 0), std::size_t(s) * group);
  f->dirty = true;
  return insertIntoParent(path, h - 2, page, leftMax, right);
}

// The child at path.step[level].index was split into `left` (the old page,
// its largest key now leftMax) and `right`, which takes over the old entry's
// key. At level -1 the root itself was split: a new root above both.
int NdxFile::insertIntoParent(Path& path, int level, std::uint32_t left, std::string_view leftMax,
                              std::uint32_t right) {
  Frame* f = nullptr;
  if (level < 0) {
    std::uint32_t root = 0;
    if (int e = allocate(root, f)) return e;
    setCount(f->bytes.data(), 1);
    setEntry(f->bytes.data(), 0, left, 0, leftMax);
    setEntry(f->bytes.data(), 1, right, 0, {});
    f->checked = kNodeChecked;
    header_.root = root;
    headerDirty_ = true;
    ++height_;
    return 0;
  }
  const Step& st = path.step[level];
  if (int e = node(st.page, false, f)) return e;
  Buffer b{};
  std::memcpy(b.data(), f->bytes.data(), kPage);
  const int k = countOf(b.data());
  const int i = st.index;
  if (i < 0 || i > k) return keyedfail::kIndexDamaged;
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  std::memmove(entry(b.data(), i + 1), entry(b.data(), i), std::size_t(k + 1 - i) * group);
  setEntry(b.data(), i, left, 0, leftMax);
  putLE32(entry(b.data(), i + 1), right);
  std::memset(entry(b.data(), k + 1) + 4, 0, group - 4);  // the last entry: a pointer only
  setCount(b.data(), k + 1);
  bool run = lastSplit_[static_cast<std::size_t>(level)].page == st.page &&
             lastSplit_[static_cast<std::size_t>(level)].index + 1 == i;
  lastSplit_[static_cast<std::size_t>(level)] = Step{st.page, i};
  return storeNode(path, level, st.page, b, i, run);
}

// Writes a node back, splitting it when it holds one key too many. The key
// at the split goes up: it is the largest key of the left half. `at` is the
// entry of the child that split last (-1 none); a node split as part of a
// run keeps the keys up to it, as a leaf does.
int NdxFile::storeNode(Path& path, int level, std::uint32_t page, Buffer& b, int at, bool run) {
  const int k = countOf(b.data());
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  Frame* f = nullptr;
  if (k <= header_.maxKeys - 1) {
    if (int e = node(page, false, f)) return e;
    std::memcpy(f->bytes.data(), b.data(), kPage);
    f->dirty = true;
    return 0;
  }
  // Keys kept on the old page; each side keeps at least one.
  int s = at == k - 1 ? k - 2 : (run && at >= k / 2 && at <= k - 2 ? at : k / 2);
  std::string up(keyOf(b.data(), s));
  std::uint32_t right = 0;
  if (int e = allocate(right, f)) return e;
  setCount(f->bytes.data(), k - s - 1);
  std::memcpy(entry(f->bytes.data(), 0), entry(b.data(), s + 1), std::size_t(k - s) * group);
  f->checked = kNodeChecked;
  if (int e = node(page, false, f)) return e;
  f->bytes.fill(0);
  setCount(f->bytes.data(), s);
  std::memcpy(entry(f->bytes.data(), 0), entry(b.data(), 0), std::size_t(s + 1) * group);
  std::memset(entry(f->bytes.data(), s) + 4, 0, group - 4);
  f->dirty = true;
  return insertIntoParent(path, level - 1, page, up, right);
}

// ---- Removing ----

int NdxFile::remove(std::string_view key, std::uint32_t recno) {
  if (!writable_) return keyedfail::kReadOnly;
  Cursor c;
  if (int e = seek(key, c)) return e;
  while (!c.atEnd && c.key == key) {
    if (c.recno == recno) return removeAt(c.path);
    if (int e = next(c)) return e;
  }
  return keyedfail::kIndexDamaged;  // the entry the data file says is there is not
}

int NdxFile::removeAt(Path& path) {
  const int h = path.depth;
  if (h < 1) return keyedfail::kNotOpen;
  const Step& ls = path.step[h - 1];
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  Frame* f = nullptr;
  if (int e = node(ls.page, true, f)) return e;
  unsigned char* p = f->bytes.data();
  const int n = countOf(p);
  const int j = ls.index;
  if (j < 0 || j >= n) return keyedfail::kIndexDamaged;
  std::memmove(entry(p, j), entry(p, j + 1), std::size_t(n - 1 - j) * group);
  std::memset(entry(p, n - 1), 0, group);
  setCount(p, n - 1);
  f->dirty = true;
  if (n - 1 > 0) {
    if (j == n - 1) return setMax(path, h - 1, std::string(keyOf(p, n - 2)));
    return 0;
  }
  if (h == 1) return 0;  // the tree is empty: the root leaf stays, with no entry
  return removeChild(path, h - 2);
}

// The child at path.step[level].index has become empty: its entry goes. A
// node left with a single child is merged into a neighbour.
int NdxFile::removeChild(Path& path, int level) {
  const Step& st = path.step[level];
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  Frame* f = nullptr;
  if (int e = node(st.page, false, f)) return e;
  unsigned char* p = f->bytes.data();
  const int k = countOf(p);
  const int i = st.index;
  if (i < 0 || i > k) return keyedfail::kIndexDamaged;
  std::string newMax;
  if (i < k)
    std::memmove(entry(p, i), entry(p, i + 1), std::size_t(k - i) * group);
  else
    newMax.assign(keyOf(p, k - 1));  // the last child went: the one before it is last now
  std::memset(entry(p, k), 0, group);
  std::memset(entry(p, k - 1) + 4, 0, group - 4);
  setCount(p, k - 1);
  f->dirty = true;
  std::uint32_t only = getLE32(entry(p, 0));
  if (i == k)
    if (int e = setMax(path, level, newMax)) return e;
  if (k - 1 >= 1) return 0;
  if (level == 0) {
    header_.root = only;
    headerDirty_ = true;
    --height_;
    return 0;
  }
  return mergeLone(path, level, only);
}

// The node at path.step[level] has no key left, only `child`: the child
// moves into the node's left neighbour (as its last child) or, for a first
// node, into its right neighbour (as its first child), and the node's entry
// leaves its parent.
int NdxFile::mergeLone(Path& path, int level, std::uint32_t child) {
  const std::size_t group = static_cast<std::size_t>(header_.entrySize);
  Step& gs = path.step[level - 1];
  const std::uint32_t lone = path.step[level].page;
  Frame* f = nullptr;
  if (int e = node(gs.page, false, f)) return e;
  Buffer g{};
  std::memcpy(g.data(), f->bytes.data(), kPage);
  const int kg = countOf(g.data());
  const int gi = gs.index;
  if (gi < 0 || gi > kg) return keyedfail::kIndexDamaged;
  Buffer sb{};
  std::uint32_t sibling = 0;
  int spos = 0;
  if (gi > 0) {
    sibling = getLE32(entry(g.data(), gi - 1));
    std::string sepS(keyOf(g.data(), gi - 1));
    if (sibling == lone) return keyedfail::kIndexDamaged;
    if (int e = node(sibling, false, f)) return e;
    std::memcpy(sb.data(), f->bytes.data(), kPage);
    int ks = countOf(sb.data());
    setEntry(sb.data(), ks, getLE32(entry(sb.data(), ks)), 0, sepS);
    setEntry(sb.data(), ks + 1, child, 0, {});
    setCount(sb.data(), ks + 1);
    putLE32(entry(g.data(), gi), sibling);
    std::memmove(entry(g.data(), gi - 1), entry(g.data(), gi), std::size_t(kg + 1 - gi) * group);
    spos = gi - 1;
  } else {
    sibling = getLE32(entry(g.data(), 1));
    std::string maxC(keyOf(g.data(), 0));
    if (sibling == lone) return keyedfail::kIndexDamaged;
    if (int e = node(sibling, false, f)) return e;
    std::memcpy(sb.data(), f->bytes.data(), kPage);
    int ks = countOf(sb.data());
    std::memmove(entry(sb.data(), 1), entry(sb.data(), 0), std::size_t(ks + 1) * group);
    setEntry(sb.data(), 0, child, 0, maxC);
    setCount(sb.data(), ks + 1);
    std::memmove(entry(g.data(), 0), entry(g.data(), 1), std::size_t(kg) * group);
    spos = 0;
  }
  std::memset(entry(g.data(), kg), 0, group);
  std::memset(entry(g.data(), kg - 1) + 4, 0, group - 4);
  setCount(g.data(), kg - 1);
  if (int e = node(gs.page, false, f)) return e;
  std::memcpy(f->bytes.data(), g.data(), kPage);
  f->dirty = true;

  gs.index = spos;
  path.step[level].page = sibling;
  // A neighbour that is now too full splits and gives its parent a key back.
  bool splits = countOf(sb.data()) > header_.maxKeys - 1;
  if (int e = storeNode(path, level, sibling, sb, -1, false)) return e;
  if (splits || kg - 1 >= 1) return 0;
  if (level - 1 == 0) {
    header_.root = sibling;
    headerDirty_ = true;
    --height_;
    return 0;
  }
  return mergeLone(path, level - 1, sibling);
}

// ---- Writing out ----

int NdxFile::flush() {
  if (!file_.isOpen() || !writable_) return 0;
  if (cache_.flush() != 0) return keyedfail::kWriteFailed;
  if (headerDirty_) {
    // The header last, so that it never names a page not yet written.
    putLE32(header_.raw.data() + 0, header_.root);
    putLE32(header_.raw.data() + 4, header_.pageCount);
    if (file_.writeAt(0, header_.raw.data(), kPage) != 0) return keyedfail::kWriteFailed;
    headerDirty_ = false;
  }
  return 0;
}

int NdxFile::close() {
  if (!file_.isOpen()) return 0;
  int err = flush();
  if (file_.close() != 0 && err == 0) err = keyedfail::kWriteFailed;
  cache_.reset();
  height_ = 0;
  return err;
}

void NdxFile::discard() {
  file_.close();
  cache_.reset();
  height_ = 0;
  headerDirty_ = false;
}

void NdxFile::protectChanged(Journal& journal) {
  cache_.forEachDirty([&](std::uint32_t page) {
    journal.protect(Journal::kIndex, std::uint64_t(page) * kPage, kPage);
  });
  if (headerDirty_) journal.protect(Journal::kIndex, 0, kPage);
}

int NdxFile::summarise(std::uint32_t records, Summary& s) {
  s = Summary{};
  int bad = 0;
  int e = walk([&](std::string_view key, std::uint32_t recno) {
    if (recno == 0 || recno > records) {
      bad = keyedfail::kBadRecordNumber;
      return false;
    }
    if (s.entries == 0) {
      s.firstKey.assign(key);
      s.firstRecno = recno;
    }
    s.lastKey.assign(key);
    s.lastRecno = recno;
    ++s.entries;
    return true;
  });
  return e != 0 ? e : bad;
}

// ---- Test aids ----

int NdxFile::walk(const std::function<bool(std::string_view, std::uint32_t)>& visit) {
  Cursor c;
  if (int e = seek({}, c)) return e;
  while (!c.atEnd) {
    if (!visit(c.key, c.recno)) return 0;
    if (int e = next(c)) return e;
  }
  return 0;
}

std::string NdxFile::verify() {
  if (!file_.isOpen()) return "not open";
  VerifyState st;
  st.budget = std::int64_t(header_.pageCount);
  std::string max;
  return verifyNode(header_.root, 0, st, max);
}

std::string NdxFile::verifyNode(std::uint32_t page, int level, VerifyState& st, std::string& max) {
  const std::string at = "page " + std::to_string(page) + ": ";
  if (--st.budget < 0) return at + "more pages in the tree than in the file";
  bool leaf = level == height_ - 1;
  Frame* f = nullptr;
  if (node(page, leaf, f) != 0) return at + "damaged";
  std::array<unsigned char, kPage> p = f->bytes;  // the walk below brings in other pages
  int k = countOf(p.data());
  if (leaf) {
    if (k == 0 && level != 0) return at + "empty leaf";
    if (k > header_.maxKeys) return at + "too many keys";
    for (int i = 0; i < k; ++i) {
      std::string key(keyOf(p.data(), i));
      std::uint32_t recno = getLE32(entry(p.data(), i) + 4);
      if (st.haveLow && (key < st.low || (key == st.low && recno <= st.lowRecno)))
        return at + "entry " + std::to_string(i) + " out of order";
      st.low = key;
      st.lowRecno = recno;
      st.haveLow = true;
    }
    max = k > 0 ? std::string(keyOf(p.data(), k - 1)) : std::string();
    return "";
  }
  if (k > header_.maxKeys - 1) return at + "too many keys";
  for (int i = 0; i <= k; ++i) {
    std::string sub;
    std::string err = verifyNode(getLE32(entry(p.data(), i)), level + 1, st, sub);
    if (!err.empty()) return err;
    if (i < k && sub != keyOf(p.data(), i))
      return at + "key " + std::to_string(i) + " is not the largest key below it";
    max = sub;
  }
  return "";
}

}  // namespace krv::recfile
