/* A library for the tests of external calls. Each function notes in the environment that it ran,
   since the library is loaded and freed again for every call. */

#include <errno.h>
#include <fcntl.h>
#include <fenv.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static void ran(const char* name) {
  setenv("KESTRUM_FFI_LAST_CALL", name, 1);
}

int echo_integer(int x) {
  ran("echo_integer");
  return x;
}

int dobro(int x) {
  ran("dobro");
  return 2 * x;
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

/* A call stuck in its library, beyond the reach of a stop request: it never returns. Creates the
   file named first, so that a test knows the call has begun. */
int wait_forever(const char* mark) {
  ran("wait_forever");
  close(open(mark, O_WRONLY | O_CREAT, 0644));
  for (;;) pause();
}

/* A call that holds its run until the file "go" appears in `folder`, after it has created
   "<order>.waiting" there: a test holds several runs at one point this way, and lets them go on
   together. */
int wait_for_go(const char* folder, int order) {
  char path[4096];
  ran("wait_for_go");
  snprintf(path, sizeof path, "%s/%d.waiting", folder, order);
  close(open(path, O_WRONLY | O_CREAT, 0644));
  snprintf(path, sizeof path, "%s/go", folder);
  while (access(path, F_OK) != 0) usleep(10000);
  return 0;
}

/* Data, not a function. */
int test_library_data = 7;

/* Faults of each kind, as a library with a fault of its own would make them. */

static int* volatile nowhere = (int*)8;

int access_violation(void) {
  ran("access_violation");
  return *nowhere;
}

/* Reads a mapped page that has no byte of the file behind it. */
int bus_error(const char* path) {
  volatile const char* page;
  int file = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
  ran("bus_error");
  page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, file, 0);
  close(file);
  return page == MAP_FAILED ? -1 : page[0];
}

int divide(int a, int b) {
  ran("divide");
  return a / b;
}

void illegal_instruction(void) {
  ran("illegal_instruction");
  __builtin_trap();
}

/* Uses up the stack long before `depth` calls. */
int recurse(int depth) {
  volatile char frame[1024];
  int below;
  frame[0] = (char)depth;
  if (depth == 0) return 0;
  below = recurse(depth - 1);
  return below + frame[0];
}

/* Ways a library can end the process or leave it worse than it found it. */

int end_process(int status) {
  ran("end_process");
  exit(status);
}

static void* exit_on_this_thread(void* status) {
  exit(*(int*)status);
}

/* The same from a thread of the library's own, while the caller waits for it. */
int end_process_from_thread(int status) {
  pthread_t thread;
  ran("end_process_from_thread");
  if (pthread_create(&thread, NULL, exit_on_this_thread, &status) != 0) return -1;
  pthread_join(thread, NULL);
  return 0;
}

/* Leaves text in stdio's buffer of a standard output that takes nothing more: a full pipe that
   nobody reads. Flushing it waits for ever. */
int buffer_before_full_pipe(void) {
  static char block[4096];
  int ends[2];
  ran("buffer_before_full_pipe");
  if (pipe(ends) != 0) return -1;
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  while (write(ends[1], block, sizeof block) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  fputs("held", stdout);
  return 0;
}

int abort_process(void) {
  ran("abort_process");
  abort();
}

/* Closes every descriptor above the standard three, as a library that thinks they are all its own. */
int close_descriptors(void) {
  int fd;
  ran("close_descriptors");
  for (fd = 3; fd < 65536; ++fd) close(fd);
  return 0;
}

/* A function that faults while it holds the library's lock, and a destructor that needs that lock:
   run after the fault, the destructor waits for ever. */
static pthread_mutex_t state_lock = PTHREAD_MUTEX_INITIALIZER;

int fault_holding_lock(void) {
  ran("fault_holding_lock");
  pthread_mutex_lock(&state_lock);
  return *nowhere;
}

__attribute__((destructor)) static void release_state(void) {
  pthread_mutex_lock(&state_lock);
  pthread_mutex_unlock(&state_lock);
}

/* A constructor that faults on loading when KESTRUM_FFI_FAULT_ON_LOAD is set. */
__attribute__((constructor)) static void load(void) {
  if (getenv("KESTRUM_FFI_FAULT_ON_LOAD") != NULL) *nowhere = 1;
}

/* Leaves the rounding mode of the floating-point unit upward, and the same before a fault. */
int round_upward(void) {
  ran("round_upward");
  fesetround(FE_UPWARD);
  return 0;
}

int round_upward_and_fault(void) {
  ran("round_upward_and_fault");
  fesetround(FE_UPWARD);
  return *nowhere;
}

/* Functions chosen when they are looked up: one of the library's own, one in the C library. */
static int triple(int x) {
  ran("own_ifunc");
  return 3 * x;
}

static int (*resolve_own_ifunc(void))(int) {
  return triple;
}

int own_ifunc(int x) __attribute__((ifunc("resolve_own_ifunc")));

static int (*resolve_libc_ifunc(void))(const char*) {
  return system;
}

int libc_ifunc(const char* command) __attribute__((ifunc("resolve_libc_ifunc")));

/* A resolver that faults: it runs when the function is looked up. */
static int (*resolve_by_fault(void))(void) {
  return (int (*)(void))(long)*nowhere;
}

int resolved_by_fault(void) __attribute__((ifunc("resolve_by_fault")));

#if defined(__x86_64__)
/* An entry written in assembly, without a symbol type: three times its argument. */
__asm__(
    ".text\n"
    ".globl notype_entry\n"
    "notype_entry:\n"
    "\tleal (%rdi,%rdi,2), %eax\n"
    "\tret\n");
#endif
