/* Sets r from the enumeration constant n, then defines int n = 3; main calls r(1). */
enum E { n };
enum E r = n;
int n = 3;
int main(void) {
    r(1);
    return 0;
}
