// Export marks of the XML document library. The module that contains the library (and every
// target linked with its static library) exports the classes; a module that links the
// control's import library imports them: such a module defines VX_XML_IMPORT before it
// includes a header of the library. A native build needs no marks.
#pragma once

#if defined(VX_XML_IMPORT)
#define VX_XML_API __declspec(dllimport)
#elif defined(VX_XML_EXPORT)
#define VX_XML_API __declspec(dllexport)
#else
#define VX_XML_API
#endif
