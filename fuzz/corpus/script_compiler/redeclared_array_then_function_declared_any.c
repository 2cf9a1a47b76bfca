/* Points r at the int array n, then declares int n(); main reads r[0]. */
int n[4];
int *r = n;
int n();
int main(void) {
    r[0];
    return 0;
}
