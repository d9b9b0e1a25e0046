#pragma once

namespace zolt
{

// Maps between a value and its coordinate on an axis.
class BaseValueMapping
{
public:
    virtual ~BaseValueMapping() = default;

    virtual double forward(double value) const = 0;
    virtual double inverse(double coordinate) const = 0;
    virtual bool needsMirroredNegatives() const { return false; }
};

// The coordinate is the value itself.
class IdentityValueMapping : public BaseValueMapping
{
public:
    double forward(double value) const override { return value; }
    double inverse(double coordinate) const override { return coordinate; }
};

// The coordinate is the base-10 logarithm of the value.
class LogarithmicValueMapping : public BaseValueMapping
{
public:
    double forward(double value) const override;
    double inverse(double coordinate) const override;
};

} // namespace zolt
