/* Typedefs n as int(int), so r is a function, then repeats the typedef; main names n alone. */
typedef int n(int);
n r;
typedef int n(int);
int main(void) {
    n;
    return 0;
}
