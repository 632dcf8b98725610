#pragma once

/// Marks what libvantrel.so exports; everything else in it is hidden.
#define VANTREL_API __attribute__((visibility("default")))
