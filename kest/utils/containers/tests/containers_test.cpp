/*
 * Checks the container templates through their public methods: each test builds a small container,
 * changes it and compares the whole content or single elements with values worked out by hand. Two
 * kinds of behaviour get most of the attention, the order in which elements are kept and what
 * happens at the limits: absent keys, indices outside, empty arrays, zero weights and totals near
 * INT_MAX. The helpers ListOf, Numbered and Cells turn containers into plain vectors or fill them
 * with recognisable numbers. No state is shared between tests.
 */
#include "kest/utils/containers/containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kest;

namespace {

// Copies the key's list so that it can be compared as a whole. It reads through GetList, which
// enters an absent key with an empty list, so a HasKey check for absence has to come before ListOf
// for that key, not after it.
template <typename K, typename V>
std::vector<V> ListOf(CMapHelperBase<K, V>& map, const K& key)
{
    const auto& list = map.GetList(key);
    return std::vector<V>(list.begin(), list.end());
}

} // namespace

// ---------------------------------------------------------------------------
// CMapHelper

TEST(MapHelper, KeysAscendAndListsKeepInsertionOrder)
{
    CMapHelper<int, int> map;
    map.Insert(3, 30);
    map.Insert(1, 10);
    map.Insert(3, 31);
    map.Insert(2, 20);
    map.Insert(3, 30);
    std::vector<int> keys;
    for (const auto& entry : map.GetMap()) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ListOf(map, 3), (std::vector<int>{30, 31, 30}));
}

TEST(MapHelper, RemoveUnlinksEveryCopyAndDropsEmptyKeys)
{
    CMapHelper<int, int> map;
    map.Insert(1, 5);
    map.Insert(1, 5);
    map.Insert(2, 7);

    map.Remove(2, 8);  // not in the list
    EXPECT_EQ(ListOf(map, 2), (std::vector<int>{7}));
    // Remove looks the key up with find, so asking for an absent key must not enter it as GetList
    // would.
    map.Remove(9, 5);  // absent key
    EXPECT_FALSE(map.HasKey(9));

    // One call erases both copies of 5; the list is then empty, which is what takes key 1 out of
    // the map.
    map.Remove(1, 5);
    EXPECT_FALSE(map.HasKey(1));
    EXPECT_TRUE(map.HasKey(2));
}

TEST(MapHelper, RemoveExaminesAtMostTenThousandElements)
{
    CMapHelper<int, int> map;
    for (int i = 0; i < 9999; ++i) map.Insert(1, 0);
    map.Insert(1, 42);  // the 10000th element: still reached
    map.Insert(1, 43);  // the 10001st: beyond the walk
    // The order of the two calls matters. This walk ends after the 9999 zeros and 42, so 43 stays;
    // had 42 been removed first, 43 would have moved up to the 10000th place and been reached.
    map.Remove(1, 43);
    map.Remove(1, 42);
    const auto& list = map.GetList(1);
    EXPECT_EQ(list.size(), 10000u);
    EXPECT_EQ(list.back(), 43);
}

TEST(MapHelper, RemoveValueLeavesEveryListAndDropsEmptiedKeys)
{
    CMapHelper<int, int> map;
    map.Insert(1, 5);
    map.Insert(2, 5);
    map.Insert(2, 6);
    map.Insert(3, 5);
    map.Insert(3, 5);
    map.Insert(3, 7);
    map.RemoveValue(5);
    EXPECT_FALSE(map.HasKey(1));
    EXPECT_EQ(ListOf(map, 2), (std::vector<int>{6}));
    EXPECT_EQ(ListOf(map, 3), (std::vector<int>{7}));
}

TEST(MapHelper, GetListEntersAbsentKeysAndTheRememberedListNeverDangles)
{
    CMapHelper<int*, int**> map;
    int object = 0;
    int* cell = &object;
    EXPECT_EQ(map.GetCurrentList(), nullptr);
    EXPECT_TRUE(map.GetList(&object).empty());
    EXPECT_TRUE(map.HasKey(&object));

    map.Insert(&object, &cell);
    auto& list = map.GetList(&object, true);
    EXPECT_EQ(map.GetCurrentList(), &list);
    // Removing the only value erases the key and with it the list, so the reference taken above
    // must not be used from here on; the current list has to be null again.
    map.Remove(&object, &cell);
    EXPECT_FALSE(map.HasKey(&object));
    EXPECT_EQ(map.GetCurrentList(), nullptr);
}

TEST(MapHelperSorted, NewValuesGoBeforeTheirEquals)
{
    int five = 5, one = 1, three = 3, otherThree = 3;
    CMapHelperSorted<int, int*> map;
    // The last insertion shows the rule: in {1, 3, 5} only the 1 is smaller than the new 3, so it
    // goes right after the 1 and ahead of the older 3.
    for (int* v : {&five, &one, &three, &otherThree}) map.Insert(0, v);
    EXPECT_EQ(ListOf(map, 0), (std::vector<int*>{&one, &otherThree, &three, &five}));

    // Removal compares the pointers, not the numbers behind them: otherThree also points to a 3
    // and stays.
    map.Remove(0, &three);
    map.RemoveValue(&one);
    EXPECT_EQ(ListOf(map, 0), (std::vector<int*>{&otherThree, &five}));
}

// ---------------------------------------------------------------------------
// CArray2D

namespace {

// Cell (x, y) holds 10 * x + y.
CArray2D<int> Numbered(int w, int h)
{
    CArray2D<int> a;
    a.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a.Set(x, y, 10 * x + y);
    return a;
}

std::vector<int> Cells(const CArray2D<int>& a) { return a.GetCells(); }

} // namespace

TEST(Array2D, AtClampsBothCoordinates)
{
    const CArray2D<int> a = Numbered(4, 3);
    struct Case { int x, y, expected; } cases[] = {
        {0, 0, 0}, {3, 2, 32}, {7, -2, 30}, {-5, 1, 1}, {2, 99, 22}, {-1, -1, 0},
        {INT_MAX, INT_MIN, 30},
    };
    // For example (7, -2) is pulled to (3, 0), which holds 10 * 3 + 0 = 30.
    for (const Case& c : cases) EXPECT_EQ(a.At(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(Cells(a), (std::vector<int>{0, 10, 20, 30, 1, 11, 21, 31, 2, 12, 22, 32}));
}

TEST(Array2D, SetAndIndexingStayInside)
{
    CArray2D<int> a = Numbered(4, 3);
    a.Set(4, 3, -1);
    EXPECT_EQ(a.At(3, 2), -1);
    // The first index is x and the second y: 9 becomes 3 and -9 becomes 0, giving cell (3, 0).
    EXPECT_EQ(a[9][-9], 30);  // clamped, not past the storage

    // Rows are independent values, so two in one expression do not clash.
    a[0][0] = a[1][0] + a[2][0];
    EXPECT_EQ(a[0][0], 30);
    EXPECT_EQ(a[2][1], 21);
}

TEST(Array2D, EmptyArrayHasNoCellsButAccessIsHarmless)
{
    CArray2D<int> a;
    EXPECT_EQ(a.GetSize(), 0);
    a.Set(1, 1, 5);
    EXPECT_EQ(a.At(0, 0), 0);
    a.SetSize(-3, 4);
    EXPECT_EQ(a.GetSize(), 0);
    // 65536 * 65536 is 2^32, more than an int can hold.
    a.SetSize(1 << 16, 1 << 16);  // too many cells for an int: stays empty
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_TRUE(a.GetCells().empty());
}

TEST(Array2D, CopyIsIndependent)
{
    CArray2D<int> a = Numbered(2, 2);
    CArray2D<int> b(a);
    b.Set(0, 0, 99);
    b[1][1] = 98;
    EXPECT_EQ(a.At(0, 0), 0);
    EXPECT_EQ(a.At(1, 1), 11);
    EXPECT_EQ(b.At(1, 1), 98);
}

TEST(Array2D, SetSizeKeepsIndicesResizeKeepsPositions)
{
    CArray2D<int> a = Numbered(2, 2);  // 0 10 / 1 11
    CArray2D<int> b = a;
    // SetSize keeps each value's place in the row-by-row storage, so the 1 that was at (0, 1) is
    // now at (2, 0). Resize below keeps it at (0, 1).
    b.SetSize(3, 2);
    EXPECT_EQ(Cells(b), (std::vector<int>{0, 10, 1, 11, 0, 0}));

    a.Resize(3, 3);
    EXPECT_EQ(a.At(0, 0), 0);
    EXPECT_EQ(a.At(1, 0), 10);
    EXPECT_EQ(a.At(0, 1), 1);
    EXPECT_EQ(a.At(1, 1), 11);
    EXPECT_EQ(a.GetSize(), 9);
}

TEST(Array2D, CropRepeatsEdgesAndFillCoversExactlyTheNewSize)
{
    CArray2D<char> a;
    a.SetSize(2, 2);
    a.Set(0, 0, 'p');
    a.Set(1, 0, 'q');
    a.Set(0, 1, 'r');
    a.Set(1, 1, 's');
    CArray2D<char> b = a;
    // The window starts at the last cell, (1, 1); the three positions beyond it repeat that edge
    // cell.
    b.Crop(1, 1, 2, 2);
    EXPECT_EQ(b.GetCells(), (std::vector<char>{'s', 's', 's', 's'}));

    // Columns -1, 0 and 1 of row 0 are taken; column -1 repeats column 0, hence the second 'p'.
    a.Crop(-1, 0, 3, 1);
    EXPECT_EQ(a.GetCells(), (std::vector<char>{'p', 'p', 'q'}));
    EXPECT_EQ(a.GetWidth(), 3);
    EXPECT_EQ(a.GetHeight(), 1);
    a.Fill('z');
    EXPECT_EQ(a.GetCells(), (std::vector<char>(3, 'z')));
}

TEST(Array2D, CopyFromWritesOnlyTheOverlap)
{
    CArray2D<int> target;
    target.SetSize(3, 3);
    target.Fill(-1);
    target.CopyFrom(Numbered(2, 2), 2, -1);  // only source (0, 1) lands, at (2, 0)
    EXPECT_EQ(Cells(target), (std::vector<int>{-1, -1, 1, -1, -1, -1, -1, -1, -1}));

    CArray2D<int> self = Numbered(3, 1);  // 0 10 20
    // Source and target overlap. The values must be those from before the call: a plain
    // left-to-right copy in place would carry the first 0 along and end in 0 0 0.
    self.CopyFrom(self, 1, 0);
    EXPECT_EQ(Cells(self), (std::vector<int>{0, 0, 10}));
}

// ---------------------------------------------------------------------------
// CWeightedVector

TEST(WeightedVector, PositionsFindTheCoveringEntry)
{
    CWeightedVector<char> v;
    v.Add('a', 2);
    v.Add('b', 3);
    v.Add('c', 5);
    EXPECT_EQ(v.GetTotal(), 10);
    // One letter for each position: 'a' covers [0, 2), 'b' [2, 5) and 'c' [5, 10). The total
    // itself is already outside.
    const char expected[] = "aabbbccccc";
    for (int p = 0; p < 10; ++p) {
        auto found = v.Find(p);
        ASSERT_NE(found, v.end()) << p;
        EXPECT_EQ(found->second.item, expected[p]) << p;
    }
    EXPECT_EQ(v.Find(10), v.end());
    EXPECT_EQ(v.Find(-1), v.end());
}

TEST(WeightedVector, ItemAfterAZeroWeightIsDroppedAndRecalculateClosesTheGap)
{
    CWeightedVector<char> v;
    v.Add('a', 2);
    v.Add('z', 0);
    // 'z' sits at start 2 without moving the total, so 'x' finds 2 taken and is dropped, yet its
    // weight takes the total from 2 to 6. That leaves 2 to 5 uncovered and puts 'c' at 6.
    v.Add('x', 4);  // its start is taken by 'z'
    v.Add('c', 3);
    EXPECT_EQ(v.GetTotal(), 9);
    EXPECT_EQ(v.Size(), 3);
    for (int p = 2; p < 6; ++p) EXPECT_EQ(v.Find(p), v.end()) << p;
    EXPECT_EQ(v.Find(6)->second.item, 'c');

    v.Recalculate();  // 'z' and 'c' now share start 2; both stay
    EXPECT_EQ(v.GetTotal(), 5);
    EXPECT_EQ(v.Size(), 3);
    EXPECT_EQ(v.Find(1)->second.item, 'a');
    // Find looks at the entries sharing start 2 in order, passes over 'z', which covers nothing,
    // and takes 'c'.
    for (int p = 2; p < 5; ++p) EXPECT_EQ(v.Find(p)->second.item, 'c') << p;
}

TEST(WeightedVector, TotalNeverRunsPastTheLargestInt)
{
    // Weights that add up beyond INT_MAX: the last entry gets what is left of
    // the range instead of wrapping the total round.
    CWeightedVector<char> v;
    v.Add('a', INT_MAX - 3);
    // Only 3 of the 10 are left, so 'b' covers INT_MAX - 3 to INT_MAX - 1, and 'c' gets weight 0.
    v.Add('b', 10);
    v.Add('c', 1);
    EXPECT_EQ(v.GetTotal(), INT_MAX);
    EXPECT_EQ(v.Find(INT_MAX - 4)->second.item, 'a');
    EXPECT_EQ(v.Find(INT_MAX - 3)->second.item, 'b');
    EXPECT_EQ(v.Find(INT_MAX - 1)->second.item, 'b');
    EXPECT_EQ(v.Find(INT_MAX), v.end());
    // The entries store the shortened weights, so adding them up again gives the same total and
    // cannot overflow.
    v.Recalculate();
    EXPECT_EQ(v.GetTotal(), INT_MAX);
    EXPECT_EQ(v.Find(INT_MAX - 1)->second.item, 'b');
}

// ---------------------------------------------------------------------------
// CStaticArray

TEST(StaticArray, ClearZeroesPlainTypesAndValueInitialisesOthers)
{
    CStaticArray<int, 5> ints;
    for (int i = 0; i < 5; ++i) ints[i] = i + 1;
    CStaticArray<int, 5> copy = ints;
    ints.Clear();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ints[i], 0);
        EXPECT_EQ(copy[i], i + 1);
    }

    CStaticArray<const char*, 4> pointers;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pointers[i], nullptr);

    CStaticArray<std::string, 2> texts;
    // A string manages its own storage, so Clear has to assign a fresh element here; zeroing the
    // bytes would corrupt it.
    texts[0] = std::string(100, 'x');
    texts.Clear();
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(texts.GetSize(), 2);
}

TEST(StaticArray, IndexOutsideIsPulledToTheNearestEnd)
{
    CStaticArray<int, 3> a;
    a[0] = 1;
    a[2] = 3;
    EXPECT_EQ(a[-4], 1);
    EXPECT_EQ(a[3], 3);
}

TEST(StaticArrayWithPush, PushUntilFullThenRefuseAndClearStartsOver)
{
    CStaticArrayWithPush<int*, 2> a;
    int x = 0, y = 0, z = 0;
    EXPECT_TRUE(a.Push(&x));
    EXPECT_TRUE(a.Push(&y));
    EXPECT_TRUE(a.IsFull());
    EXPECT_FALSE(a.Push(&z));
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a[1], &y);

    // Clear is virtual, so a call through the base must reset the count too; otherwise the array
    // would stay full while its elements are null.
    CStaticArray<int*, 2>& base = a;
    base.Clear();  // the override: count and elements
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_TRUE(a.Push(&z));
    EXPECT_EQ(a[0], &z);
}
