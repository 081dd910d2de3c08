/*
 * Keeps marked classes and functions visible outside a library built with hidden visibility.
 */
#pragma once
#define MFC_API __attribute__((visibility("default")))
