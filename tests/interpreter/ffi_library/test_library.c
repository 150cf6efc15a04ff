/* A library for the tests of external calls. Each function notes in the environment that it ran,
   since the library is loaded and freed again for every call. */

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void ran(const char* name) {
  setenv("KESTRUM_FFI_LAST_CALL", name, 1);
}

int echo_integer(int x) {
  ran("echo_integer");
  return x;
}

int add3(int a, int b, int c) {
  ran("add3");
  return a + b + c;
}

int text_to_int(const char* text) {
  ran("text_to_int");
  return atoi(text);
}

int text_byte(const char* text, int index) {
  ran("text_byte");
  return (int)(unsigned char)text[index] + 1000 * (int)strlen(text);
}

void bump_smallint(short* x) {
  ran("bump_smallint");
  *x = (short)(*x + 1);
}

void bump_integer(int* x) {
  ran("bump_integer");
  *x += 1;
}

void flip_boolean(int* x) {
  ran("flip_boolean");
  *x = *x ? 0 : -1;
}

short minus_one(void) {
  ran("minus_one");
  return -1;
}

void nothing(void) {
  ran("nothing");
}

int set_errno(int value) {
  ran("set_errno");
  errno = value;
  return 0;
}

/* 1, 2, 3, ... over the process's life. */
int next_count(void) {
  const char* text = getenv("KESTRUM_FFI_COUNT");
  char buffer[16];
  int n = text != NULL ? atoi(text) + 1 : 1;
  ran("next_count");
  snprintf(buffer, sizeof buffer, "%d", n);
  setenv("KESTRUM_FFI_COUNT", buffer, 1);
  return n;
}

/* Data, not a function. */
int test_library_data = 7;
