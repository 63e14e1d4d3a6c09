#pragma once
// What the tag editor's sheet asks of each of its pages: load a tag (null:
// clear for a new tag), write the page into a fresh tag (false after the
// page has shown its own message and come forward), and the page's modified
// flag, its grid's included, which loading clears and a refresh of the
// page's own controls never sets.

class TPropertyPage;
class atag;
class dtag;

class TTagPage {
public:
    virtual void LoadAnalogTag(const atag* tag) = 0;
    virtual void LoadDigitalTag(const dtag* tag) = 0;
    virtual bool SaveAnalogTag(atag& tag) = 0;
    virtual bool SaveDigitalTag(dtag& tag) = 0;
    virtual bool IsPageModified() const = 0;
    virtual void ClearPageModified() = 0;
    virtual TPropertyPage& GetPropertyPage() = 0;

protected:
    ~TTagPage() = default;
};
