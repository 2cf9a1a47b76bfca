/* Declares r of type struct n, then declares int n(); main names n alone. */
struct n { int m; };
struct n r;
int n();
int main(void) {
    n;
    return 0;
}
