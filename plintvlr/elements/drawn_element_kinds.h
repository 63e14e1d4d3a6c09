#pragma once
// Registers every drawn element kind (each kind's own registration, beside
// its code), once, at start-up.

void RegisterDrawnElementKinds();
