/* Points r at the int pointer n, then declares int n[4]; main reads r->m. */
int *n;
int **r = &n;
int n[4];
int main(void) {
    r->m;
    return 0;
}
