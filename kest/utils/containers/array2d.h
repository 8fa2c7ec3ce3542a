// CArray2D<T>: a width x height array stored row by row, cell (x, y) at index
// x + y * width. At and Set clamp the coordinates to the edges, so reading
// outside repeats the edge cells.
#ifndef KEST_UTILS_CONTAINERS_ARRAY2D_H
#define KEST_UTILS_CONTAINERS_ARRAY2D_H

#include <climits>
#include <cstddef>
#include <vector>

namespace kest {

template <typename T>
class CArray2D
{
public:
    // What array[x] returns; array[x][y] is cell (x, y).
    class CRow
    {
    public:
        CRow(int x, CArray2D* array) : myX(x), myArray(array) {}
        T& operator[](int y) { return myArray->Cell(myX, y); }

    private:
        int myX;
        CArray2D* myArray;
    };

    class CConstRow
    {
    public:
        CConstRow(int x, const CArray2D* array) : myX(x), myArray(array) {}
        const T& operator[](int y) const { return myArray->Cell(myX, y); }

    private:
        int myX;
        const CArray2D* myArray;
    };

    CArray2D() : myWidth(0), myHeight(0), mySize(0) {}
    CArray2D(int width, int height) : CArray2D() { SetSize(width, height); }

    int GetWidth() const { return myWidth; }
    int GetHeight() const { return myHeight; }
    int GetSize() const { return mySize; }
    bool Empty() const { return mySize == 0; }

    // Coordinates are clamped into the array. An empty array has no cell:
    // its At gives a scratch value that nothing else sees.
    T& At(int x, int y) { return Cell(x, y); }
    const T& At(int x, int y) const { return Cell(x, y); }
    void Set(int x, int y, const T& value) { Cell(x, y) = value; }

    // Meant for coordinates inside the array; outside ones are clamped like At
    // rather than reaching past the storage. The row is returned by value so
    // that several rows can be used in one expression.
    CRow operator[](int x) { return CRow(x, this); }
    CConstRow operator[](int x) const { return CConstRow(x, this); }

    void Fill(const T& value)
    {
        for (int i = 0; i < mySize; ++i) myCells[static_cast<std::size_t>(i)] = value;
    }

    // Cells keep their index (the content is not laid out again); new cells
    // are default ones at the end. Negative sizes count as 0; a cell count
    // beyond int leaves the array empty.
    void SetSize(int width, int height)
    {
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        if (static_cast<long long>(width) * height > INT_MAX) width = height = 0;
        if (width == myWidth && height == myHeight) return;
        myWidth = width;
        myHeight = height;
        mySize = width * height;
        myCells.resize(static_cast<std::size_t>(mySize));
    }

    // Cells (x, y) with ox <= x < ox + source width and oy <= y < oy + source
    // height get source.At(x - ox, y - oy); the others are unchanged.
    void CopyFrom(const CArray2D& source, int ox, int oy)
    {
        if (&source == this) {
            const CArray2D copy(source);
            CopyFrom(copy, ox, oy);
            return;
        }
        const long long xEnd = static_cast<long long>(ox) + source.myWidth;
        const long long yEnd = static_cast<long long>(oy) + source.myHeight;
        for (int y = oy < 0 ? 0 : oy; y < myHeight && y < yEnd; ++y) {
            for (int x = ox < 0 ? 0 : ox; x < myWidth && x < xEnd; ++x) {
                Cell(x, y) = source.At(ToInt(static_cast<long long>(x) - ox),
                                       ToInt(static_cast<long long>(y) - oy));
            }
        }
    }

    // The old content stays at the same (x, y).
    void Resize(int width, int height)
    {
        if (width == myWidth && height == myHeight) return;
        const CArray2D copy(*this);
        SetSize(width, height);
        CopyFrom(copy, 0, 0);
    }

    // Becomes width x height with cell (i, j) = old At(x + i, y + j).
    void Crop(int x, int y, int width, int height)
    {
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        if (static_cast<long long>(width) * height > INT_MAX) width = height = 0;
        std::vector<T> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                cells[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * width] =
                    At(ToInt(static_cast<long long>(x) + i), ToInt(static_cast<long long>(y) + j));
            }
        }
        myCells.swap(cells);
        myWidth = width;
        myHeight = height;
        mySize = width * height;
    }

    const std::vector<T>& GetCells() const { return myCells; }

private:
    static int Clamp(int v, int high) { return v < 0 ? 0 : (v > high ? high : v); }
    static int ToInt(long long v)
    {
        return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    }

    T& Cell(int x, int y)
    {
        if (mySize == 0) return Scratch();
        return myCells[static_cast<std::size_t>(Clamp(x, myWidth - 1)) +
                       static_cast<std::size_t>(Clamp(y, myHeight - 1)) * static_cast<std::size_t>(myWidth)];
    }
    const T& Cell(int x, int y) const { return const_cast<CArray2D*>(this)->Cell(x, y); }

    static T& Scratch()
    {
        static thread_local T scratch;
        scratch = T();
        return scratch;
    }

    int myWidth;
    int myHeight;
    int mySize;
    std::vector<T> myCells;
};

} // namespace kest

#endif
