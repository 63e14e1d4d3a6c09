#pragma once
// The two operations of single element kinds that the page editor needs
// beyond the element slots: a function key's number and legend (the key bar,
// the key sets) and a numbered element's page number (drive-outs). The page
// editor reaches them through these interfaces, never through the classes.

#include <string>

class SizeRect;

class FunctionKeyElement {
public:
    // 1-based; the key's element lies off the page by its number.
    virtual int GetKeyNumber() const = 0;
    virtual void SetKeyNumber(int keyNumber) = 0;
    // The legend the key bar shows.
    virtual const std::string& GetLegend() const = 0;

protected:
    ~FunctionKeyElement() = default;
};

class NumberedElement {
public:
    // 1..the kind's largest number on one page; 0 when none was free.
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;

protected:
    ~NumberedElement() = default;
};

FunctionKeyElement* AsFunctionKey(SizeRect* element);
const FunctionKeyElement* AsFunctionKey(const SizeRect* element);
NumberedElement* AsNumbered(SizeRect* element);
const NumberedElement* AsNumbered(const SizeRect* element);
