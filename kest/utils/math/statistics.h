// Running statistics: CAverager keeps a running sum and count and gives the
// average; CStatisticsHelper also keeps the minimum and maximum seen. T is
// int or float. Plain objects owned by their user, one thread at a time.
#ifndef KEST_UTILS_MATH_STATISTICS_H
#define KEST_UTILS_MATH_STATISTICS_H

#include <limits>
#include <type_traits>

namespace kest {
namespace math {

template <class T>
class CAverager
{
public:
    // int for the int instance, unsigned for the float instance.
    using CountType = std::conditional_t<std::is_integral_v<T>, int, unsigned int>;

    virtual ~CAverager() = default;

    virtual void Reset()
    {
        mySum = T(0);
        myCount = 0;
    }

    // Gives the average so far (integer division for integers).
    virtual T Add(T value)
    {
        mySum = Plus(mySum, value);
        myCount = static_cast<CountType>(static_cast<unsigned int>(myCount) + 1u);
        return GetAverage();
    }

    // 0 when nothing has been added (or the count wrapped to 0).
    T GetAverage() const
    {
        if (myCount == 0) return T(0);
        if constexpr (std::is_integral_v<T>) {
            // The one quotient that overflows.
            if (myCount == -1 && mySum == std::numeric_limits<T>::lowest()) return mySum;
        }
        return static_cast<T>(mySum / static_cast<T>(myCount));
    }

    T GetSum() const { return mySum; }
    CountType GetCount() const { return myCount; }

protected:
    // Integer sums wrap instead of overflowing.
    static T Plus(T a, T b)
    {
        if constexpr (std::is_integral_v<T>) {
            using U = std::make_unsigned_t<T>;
            return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
        } else {
            return a + b;
        }
    }

    T mySum = T(0);
    CountType myCount = 0;
};

template <class T>
class CStatisticsHelper : public CAverager<T>
{
public:
    void Reset() override
    {
        CAverager<T>::Reset();
        myMin = std::numeric_limits<T>::max();
        myMax = std::numeric_limits<T>::lowest();
    }

    T Add(T value) override
    {
        if (value < myMin) myMin = value;
        if (value > myMax) myMax = value;
        return CAverager<T>::Add(value);
    }

    T GetMin() const { return myMin; }
    T GetMax() const { return myMax; }

private:
    T myMin = std::numeric_limits<T>::max();
    T myMax = std::numeric_limits<T>::lowest();
};

} // namespace math
} // namespace kest

#endif
