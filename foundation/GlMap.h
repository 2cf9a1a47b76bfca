// The player's hash map: chained buckets whose count is always a value of the
// prime table, grown by a load threshold in percent, with arrays of pointers
// to the keys and values built on demand for callers that walk the map as a
// plain array.
//
// The bucket of a key is H(key).hashValue modulo the bucket count. Iteration
// order (bucket by bucket, each chain from its head, a new item at the head
// of its chain) is visible to games, so the hash, the growth rule and the
// rehash order are fixed; see Add and Rehash.
//
// H is a hash functor: constructed from a key, it holds the key's 32-bit hash
// in hashValue. Keys compare with their type's operator==.
//
// Name hashes are weak (10,000 clone names "enemy.N" share 44 values), so a
// functor may also offer a strong static IndexHash(key) (and, for name maps,
// IndexHash(text)). Maps of such keys keep, once they hold a few items, a
// second chaining over the same nodes by that hash: look-ups go through it,
// while buckets, chains and so the iteration order stay exactly as above.
#ifndef TVK_FOUNDATION_GLMAP_H
#define TVK_FOUNDATION_GLMAP_H

#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/GlGrowArray.h"
#include "foundation/PrimeTable.h"

template <typename K, typename V>
class GlMapNode {
 public:
  K key;
  V value;
  GlMapNode* next;
  // The pointer that points at this node in its bucket chain (the bucket
  // or the previous node's next): removal unlinks without a chain walk,
  // which matters when a weak key hash makes chains long.
  GlMapNode** link;
  GlMapNode* indexNext;  // look-up chain (maps with a strong key hash)
  uint32_t indexHash;
};

// Whether H offers a strong static IndexHash for keys of type Key.
template <typename H, typename Key, typename = void>
struct GlMapHasIndexHash : std::false_type {};
template <typename H, typename Key>
struct GlMapHasIndexHash<H, Key, std::void_t<decltype(H::IndexHash(std::declval<const Key&>()))> >
    : std::true_type {};

template <typename K, typename V, typename H>
class GlMap {
 public:
  typedef GlMapNode<K, V> Node;

  // The system makes its maps with (64, 60): 137 buckets, grow past 60%.
  explicit GlMap(int size = 64, int growPercent = 60)
      : numBuckets(BucketCountFor(size < 0 ? 0u : static_cast<uint32_t>(size))),
        buckets(nullptr),
        growPercent(static_cast<uint32_t>(growPercent)),
        numItems(0),
        cachesFresh(1),
        cachesStale(0),
        index_(nullptr),
        indexMask_(0) {}

  // A copy has the source's bucket count and grow percentage and its items
  // added in its iteration order.
  GlMap(const GlMap& other)
      : numBuckets(other.numBuckets),
        buckets(nullptr),
        growPercent(other.growPercent),
        numItems(0),
        cachesFresh(1),
        cachesStale(0),
        index_(nullptr),
        indexMask_(0) {
    *this = other;
  }

  virtual ~GlMap() { Clear(); }

  // Replaces the content with the other map's items, added in its iteration
  // order. Assigning a map to itself leaves it as it is.
  GlMap& operator=(const GlMap& other) {
    if (this == &other) return *this;
    Clear();
    CreateBuckets();
    if (!other.buckets) return *this;
    for (uint32_t b = 0; b < other.numBuckets; ++b) {
      for (Node* node = other.buckets[b]; node; node = node->next) Add(node->key, node->value);
    }
    return *this;
  }

  // Stores value under key, replacing the value of a key already present.
  // False only when no bucket array can be made.
  bool Add(const K& key, const V& value) {
    if (V* existing = Find(key)) {
      *existing = value;
      return true;
    }
    return InsertNew(key, value) != nullptr;
  }

  // The stored value, or null.
  V* Find(const K& key) const {
    Node* node = FindNode(key);
    return node ? &node->value : nullptr;
  }

  // Look-up of a name key by narrow text, without building a key (maps whose
  // hash functor takes text, that is name-keyed maps).
  template <typename HashOfText = H,
            typename = typename std::enable_if<std::is_constructible<HashOfText, const char*>::value>::type>
  V* Find(const char* text) const {
    if (!buckets) return nullptr;
    if constexpr (GlMapHasIndexHash<HashOfText, const char*>::value) {
      if (index_) {
        uint32_t strong = HashOfText::IndexHash(text);
        for (Node* node = index_[strong & indexMask_]; node; node = node->indexNext) {
          if (node->indexHash == strong && node->key == text) return &node->value;
        }
        return nullptr;
      }
    }
    for (Node* node = buckets[HashOfText(text).hashValue % numBuckets]; node; node = node->next) {
      if (node->key == text) return &node->value;
    }
    return nullptr;
  }

  // Copies the stored value to out; false when the key is absent.
  bool Lookup(const K& key, V* out) const {
    V* value = Find(key);
    if (!value) return false;
    *out = *value;
    return true;
  }

  // The stored value, adding a default value first when the key is absent.
  V* FindOrAdd(const K& key) {
    if (V* existing = Find(key)) return existing;
    Node* node = InsertNew(key, V());
    return node ? &node->value : nullptr;
  }

  bool Remove(const K& key) {
    if (!buckets) return false;
    Node* found = FindNode(key);
    if (!found) return false;
    *found->link = found->next;
    if (found->next) found->next->link = found->link;
    if (index_) {
      Node** indexLink = &index_[found->indexHash & indexMask_];
      while (*indexLink != found) indexLink = &(*indexLink)->indexNext;
      *indexLink = found->indexNext;
    }
    delete found;
    --numItems;
    keyCache.Clear();
    valueCache.Clear();
    return true;
  }

  // Frees every item and the bucket array; the bucket count stays.
  void Clear() {
    if (!buckets) return;
    for (uint32_t b = 0; b < numBuckets; ++b) {
      Node* node = buckets[b];
      while (node) {
        Node* next = node->next;
        delete node;
        node = next;
      }
    }
    delete[] buckets;
    buckets = nullptr;
    delete[] index_;
    index_ = nullptr;
    indexMask_ = 0;
    numItems = 0;
    cachesStale = 0;
    cachesFresh = 1;
    keyCache.Clear();
    valueCache.Clear();
  }

  // Null-terminated arrays of pointers to the stored keys (values), in
  // iteration order; valid until the item is removed or the map cleared.
  K** GetKeys() { return BuildCache(keyCache, &KeyOf); }
  V** GetValues() { return BuildCache(valueCache, &ValueOf); }

  // Fields, read directly by the rest of the player.
  uint32_t numBuckets;
  Node** buckets;
  uint32_t growPercent;
  int numItems;
  GlGrowArray<K*> keyCache;
  GlGrowArray<V*> valueCache;
  unsigned char cachesFresh;
  unsigned char cachesStale;

 private:
  static constexpr bool kIndexed = GlMapHasIndexHash<H, K>::value;
  // Below this many items a chain walk is as quick as the index.
  static constexpr int kIndexFromItems = 16;

  Node* FindNode(const K& key) const {
    if (!buckets) return nullptr;
    if constexpr (kIndexed) {
      if (index_) {
        uint32_t strong = H::IndexHash(key);
        for (Node* node = index_[strong & indexMask_]; node; node = node->indexNext) {
          if (node->indexHash == strong && node->key == key) return node;
        }
        return nullptr;
      }
    }
    for (Node* node = buckets[H(key).hashValue % numBuckets]; node; node = node->next) {
      if (node->key == key) return node;
    }
    return nullptr;
  }

  // Makes the look-up chains anew with room for twice the items.
  void BuildIndex() {
    uint32_t size = 64;
    while (size < 2u * static_cast<uint32_t>(numItems)) size *= 2;
    Node** fresh = new Node*[size]();
    if (!fresh) return;
    delete[] index_;
    index_ = fresh;
    indexMask_ = size - 1;
    for (uint32_t b = 0; b < numBuckets; ++b) {
      for (Node* node = buckets[b]; node; node = node->next) LinkIntoIndex(node);
    }
  }

  void LinkIntoIndex(Node* node) {
    Node** slot = &index_[node->indexHash & indexMask_];
    node->indexNext = *slot;
    *slot = node;
  }

  void IndexNewNode(Node* node) {
    node->indexNext = nullptr;
    node->indexHash = 0;
    if constexpr (kIndexed) {
      node->indexHash = H::IndexHash(node->key);
      if (index_ && static_cast<uint32_t>(numItems) <= indexMask_) {
        LinkIntoIndex(node);
      } else if (numItems >= kIndexFromItems) {
        BuildIndex();  // links the new node too
      }
    }
  }

  // A request beyond the prime table gets its last value: a bucket count of
  // 0 would divide by zero.
  static uint32_t BucketCountFor(uint32_t size) {
    uint32_t count = LookupPrime(size, 1);
    return count != 0 ? count : LargestTablePrime();
  }

  static K* KeyOf(Node* node) { return &node->key; }
  static V* ValueOf(Node* node) { return &node->value; }

  void CreateBuckets() {
    buckets = new Node*[numBuckets]();
    numItems = 0;
    cachesFresh = 1;
    cachesStale = 0;
    keyCache.Clear();
    valueCache.Clear();
  }

  // Adds a key known to be absent.
  Node* InsertNew(const K& key, const V& value) {
    if (!buckets) {
      CreateBuckets();
      if (!buckets) return nullptr;
    }
    // The load counts the item about to come.
    uint64_t load = (static_cast<uint64_t>(numItems) * 100 + 100) / numBuckets;
    if (load > growPercent) {
      uint64_t byItems = static_cast<uint64_t>(numItems) * 4;
      uint64_t byBuckets = static_cast<uint64_t>(numBuckets) * 4;
      uint64_t size = byItems > byBuckets ? byItems : byBuckets;
      Rehash(size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size));
    }
    Node* node = new Node;
    if (!node) return nullptr;
    node->key = key;
    node->value = value;
    LinkAtHead(node, H(node->key).hashValue % numBuckets);
    ++numItems;
    IndexNewNode(node);
    if (cachesFresh) {
      AppendToBuiltCache(keyCache, &node->key);
      AppendToBuiltCache(valueCache, &node->value);
    } else {
      cachesStale = 1;
    }
    return node;
  }

  // Puts node at the head of bucket b's chain.
  void LinkAtHead(Node* node, uint32_t b) {
    node->next = buckets[b];
    if (node->next) node->next->link = &node->next;
    node->link = &buckets[b];
    buckets[b] = node;
  }

  template <typename T>
  static void AppendToBuiltCache(GlGrowArray<T*>& cache, T* item) {
    if (cache.Count() == 0) return;
    cache[cache.Count() - 1] = item;
    cache.PushBack(nullptr);
  }

  // Every node moves to its new bucket: first gathered bucket by bucket,
  // each chain from its head, onto the front of one list, then put, in list
  // order, at the head of its new chain.
  void Rehash(uint32_t size) {
    if (!buckets) CreateBuckets();
    uint32_t newCount = BucketCountFor(size);
    // At the table's end the map keeps its buckets and lets chains grow.
    if (newCount <= numBuckets) return;
    Node* gathered = nullptr;
    for (uint32_t b = 0; b < numBuckets; ++b) {
      Node* node = buckets[b];
      while (node) {
        Node* next = node->next;
        node->next = gathered;
        gathered = node;
        node = next;
      }
    }
    Node** fresh = new Node*[newCount]();
    if (!fresh) {
      // Without a new array, put the nodes back into the old one.
      newCount = numBuckets;
      fresh = buckets;
      for (uint32_t b = 0; b < numBuckets; ++b) fresh[b] = nullptr;
    } else {
      delete[] buckets;
    }
    buckets = fresh;
    numBuckets = newCount;
    while (gathered) {
      Node* next = gathered->next;
      LinkAtHead(gathered, H(gathered->key).hashValue % numBuckets);
      gathered = next;
    }
  }

  template <typename T>
  T** BuildCache(GlGrowArray<T*>& cache, T* (*pointerOf)(Node*)) {
    if (cachesStale) {
      keyCache.Clear();
      valueCache.Clear();
    }
    if (cache.Count() == 0) {
      cache.SetCount(numItems + 1);
      int i = 0;
      if (buckets) {
        for (uint32_t b = 0; b < numBuckets; ++b) {
          for (Node* node = buckets[b]; node; node = node->next) cache[i++] = pointerOf(node);
        }
      }
      cache[i] = nullptr;
    }
    cachesFresh = 0;
    cachesStale = 0;
    return cache.Items();
  }

  Node** index_;  // look-up chains by IndexHash, null until needed
  uint32_t indexMask_;
};

// Walks a map bucket by bucket, each chain from its head.
//   for (it.Begin(); !it.Done(); it.Next()) use(it.Key(), it.Value());
template <typename K, typename V, typename H>
class GlMapIterator {
 public:
  typedef GlMapNode<K, V> Node;

  explicit GlMapIterator(const GlMap<K, V, H>& walked) : map(&walked), bucket(-1), node(nullptr) {}

  void Begin() {
    node = nullptr;
    if (!map->buckets) {
      bucket = -1;
      return;
    }
    bucket = 0;
    node = map->buckets[0];
    SkipEmpty();
  }

  void Next() {
    if (node) node = node->next;
    SkipEmpty();
  }

  bool Done() const { return bucket == -1; }
  K& Key() const { return node->key; }
  V& Value() const { return node->value; }

  const GlMap<K, V, H>* map;
  int bucket;  // -1 once the walk is over
  Node* node;

 private:
  void SkipEmpty() {
    while (!node && bucket != -1) {
      ++bucket;
      if (static_cast<uint32_t>(bucket) >= map->numBuckets) {
        bucket = -1;
        return;
      }
      node = map->buckets[bucket];
    }
  }
};

#endif
