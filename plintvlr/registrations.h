#pragma once
// The configuration program's composition: every registration that joins a
// subsystem to the database below it or to the shell, made once at start-up
// before the application object runs (registrations.cpp lists them).

#include <span>

struct TProgramRegistration {
    const char* name;  // what it registers, for a test's message
    void (*run)();
};

// Every registration of the program. They may run in any order: none looks
// up what another registered while it registers.
std::span<const TProgramRegistration> ProgramRegistrations();

// Runs every registration, in the table's order.
void RegisterProgram();
