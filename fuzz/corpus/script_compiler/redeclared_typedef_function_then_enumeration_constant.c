/* Typedefs n as int(int), so r is a function, then makes n an enumeration constant; main takes
   sizeof n. */
typedef int n(int);
n r;
enum E { n };
int main(void) {
    sizeof n;
    return 0;
}
