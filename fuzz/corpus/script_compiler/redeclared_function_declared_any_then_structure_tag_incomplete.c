/* Points r at int n(), then declares an incomplete struct n; main calls n(1). */
int n();
int (*r)() = n;
struct n;
int main(void) {
    n(1);
    return 0;
}
