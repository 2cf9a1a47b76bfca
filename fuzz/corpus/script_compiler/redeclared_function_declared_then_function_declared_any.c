/* Points r at int n(int), then declares int n(); main names r alone. */
int n(int);
int (*r)(int) = n;
int n();
int main(void) {
    r;
    return 0;
}
