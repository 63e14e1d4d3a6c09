#pragma once
// Registers every data and operator element kind (each kind's own
// registration, beside its code), once, at start-up.

void RegisterDataElementKinds();
