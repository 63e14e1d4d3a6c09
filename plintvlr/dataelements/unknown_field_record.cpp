/*
 * Registers the unknown field record kind with the element kinds, reading it as a fresh empty
 * record; cloning copies the record whole.
 */
#include "plintvlr/dataelements/unknown_field_record.h"

#include "plintvlr/elements/element_kind.h"

std::unique_ptr<SizeRect> UnknownFieldRecord::Clone() const
{
    return std::make_unique<UnknownFieldRecord>(*this);
}

void RegisterUnknownFieldRecordKind()
{
    ElementKind kind;
    kind.name = "unknown field record";
    kind.type = typeid(UnknownFieldRecord);
    // Lets this kind read record types other kinds do not name.
    kind.readsOtherRecordTypes = true;
    kind.read = [](const ElementReadContext&) { return std::make_unique<UnknownFieldRecord>(); };
    kind.typeNames = {"square"};
    kind.hasStoredPlace = carried_record::HasStoredPlace;
    RegisterElementKind(std::move(kind));
}
