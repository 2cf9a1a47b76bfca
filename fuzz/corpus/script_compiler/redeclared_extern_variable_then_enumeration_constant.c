/* Points r at extern int n, then makes n an enumeration constant; main calls n(1). */
extern int n;
int *r = &n;
enum E { n };
int main(void) {
    n(1);
    return 0;
}
