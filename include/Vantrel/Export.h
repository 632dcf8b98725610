#pragma once

/// Marks what libvantrel.so exports; everything else in it is hidden.
#define VANTREL_API __attribute__((visibility("default")))

/// Hides again a class that an exported class nests, such as its `Impl`, which would otherwise inherit the
/// visibility of its enclosing class. Only the library's own sources use it.
#define VANTREL_LOCAL __attribute__((visibility("hidden")))
