// The root of the class library: run-time class information.
#pragma once

#include "platform/mfc/MfcExport.h"

// Records are compared by address, so the name plays no part in IsDerivedFrom, and a class counts
// as derived from itself.
struct MFC_API CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
// Leaves the access level at public for the members that follow it.
#define DECLARE_DYNAMIC(class_name)               \
  public:                                         \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;
// Defines the static record, so it belongs in one source file per class. The base must have a
// record too: RUNTIME_CLASS(CObject) becomes &CObject::classCObject.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                    \
    const CRuntimeClass class_name::class##class_name = {#class_name,                     \
                                                         RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                            \
        return RUNTIME_CLASS(class_name);                                                 \
    }

class MFC_API CObject {
  public:
    static const CRuntimeClass classCObject;
    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

  protected:
    CObject() = default;
};
