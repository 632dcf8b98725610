#pragma once

#include <Vantrel/Components/IUzoComponentFactory.h>

// The feature toggles of plug-ins and codecs: one table for the process, which any thread may use. Names are paths
// such as "/Component/Toggle". A static toggle keeps its first value until `Tolq_Term`; a dynamic one can be set.

inline constexpr _uzoUID UzoCompID_TolqManager = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F401");
inline constexpr _uzoUID IID_ITolqManager = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F108");

/// The toggles as a component. Values and the answers of the `Is` operations are 1 or 0.
/// Registering fails for a name that a toggle of the other kind has, and for a static toggle that would change.
class ITolqManager : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_ITolqManager;

    virtual UzoResult RegisterStaticToggle(const char* name, int value, const char* clientName) = 0;
    virtual UzoResult GetStaticToggle(const char* name, int* value) = 0;
    virtual int IsStaticToggleRegistered(const char* name) = 0;

    virtual UzoResult RegisterDynamicToggle(const char* name, int value, const char* clientName) = 0;
    virtual UzoResult GetDynamicToggle(const char* name, int* value) = 0;
    virtual UzoResult SetDynamicToggle(const char* name, int value) = 0;
    virtual int IsDynamicToggleRegistered(const char* name) = 0;
};

bool Tolq_IsInitialized();

/// Opens the table. Only names that begin with `namePrefix` can be registered, and dynamic toggles can be set only
/// with `allowChanges`.
void Tolq_Init(const char* namePrefix, bool allowChanges);

/// Forgets every toggle and takes the manager out of the factory.
void Tolq_Term();

bool Tolq_IsUzoInitialized();

/// Registers the class `UzoCompID_TolqManager` with the factory.
void Tolq_InitUzo(IUzoComponentFactory* factory);

bool Tolq_IsToggleRegistered(const char* name);

/// False for an unknown name.
bool Tolq_GetToggle(const char* name);
